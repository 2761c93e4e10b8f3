/*
 * Compile-time text shared by the cookie binding: names that scripts see, keys read from and
 * written to script objects, and the wording of errors. The cookie wrapper reads the same key
 * constants when it parses a filter or details and when it builds a cookie object, so one edit
 * changes both directions. Two tables are indexed by engine enum values, which makes their order
 * part of their meaning. Static assertions pin some lengths and the size of the reason table at
 * build time.
 */
#ifndef SRC_SESSION_COOKIES_NAMES_H_
#define SRC_SESSION_COOKIES_NAMES_H_

#include <iterator>
#include <string_view>

namespace vireo::cookies_names {

// Counts characters without the terminating null, because the array converts to a string view
// first; "Cookies" gives 7, not 8.
constexpr size_t Length(std::string_view text) {
  return text.size();
}

inline constexpr char kClassName[] = "Cookies";
inline constexpr char kChangedEvent[] = "changed";
// Changing either text to another length stops the build until the number here is changed too.
static_assert(Length(kClassName) == 7 && Length(kChangedEvent) == 7);

// The session's accessor and the methods, in binding order.
inline constexpr char kCookiesAccessor[] = "cookies";
inline constexpr char kGet[] = "get";
inline constexpr char kRemove[] = "remove";
inline constexpr char kSet[] = "set";
inline constexpr char kFlushStore[] = "flushStore";

// Keys of filters, details and cookie objects.
inline constexpr char kUrlKey[] = "url";
inline constexpr char kNameKey[] = "name";
inline constexpr char kValueKey[] = "value";
inline constexpr char kDomainKey[] = "domain";
// Written to cookie objects from the cookie itself; neither filtering nor storing reads it.
inline constexpr char kHostOnlyKey[] = "hostOnly";
inline constexpr char kPathKey[] = "path";
inline constexpr char kSecureKey[] = "secure";
inline constexpr char kHttpOnlyKey[] = "httpOnly";
// The opposite of persistence: a cookie with an expiry reports false here.
inline constexpr char kSessionKey[] = "session";
// Seconds since the Unix epoch, fractions allowed. Cookie objects carry it just for persistent
// cookies.
inline constexpr char kExpirationDateKey[] = "expirationDate";
inline constexpr char kSameSiteKey[] = "sameSite";
// Read with the last access date when a cookie is stored; cookie objects given to scripts have
// neither.
inline constexpr char kCreationDateKey[] = "creationDate";
inline constexpr char kLastAccessDateKey[] = "lastAccessDate";
static_assert(Length(kUrlKey) == 3 && Length(kValueKey) == 5 &&
              Length(kDomainKey) == 6 && Length(kSecureKey) == 6 &&
              Length(kHostOnlyKey) == 8 && Length(kCreationDateKey) == 12 &&
              Length(kLastAccessDateKey) == 14);

// Same-site texts, by the engine's value plus one; then the text of any
// other value.
inline constexpr const char* kSameSiteTexts[] = {
    "unspecified", "no_restriction", "lax", "strict"};
// Output text alone: storing a cookie compares with the table above, so passing "unknown" is
// rejected.
inline constexpr char kUnknownSameSiteText[] = "unknown";
static_assert(Length(kUnknownSameSiteText) == 7);

// Change causes: the texts, the sixth also for a cause out of range.
inline constexpr char kInsertedCause[] = "inserted";
inline constexpr char kOverwriteCause[] = "overwrite";
inline constexpr char kExpiredCause[] = "expired";
inline constexpr char kEvictedCause[] = "evicted";
inline constexpr char kExpiredOverwriteCause[] = "expired-overwrite";
// Stands for two entries of the wrapper's cause table as well as for the fallback.
inline constexpr char kExplicitCause[] = "explicit";

// Errors.
inline constexpr char kMissingUrlError[] = "The cookie URL must be given.";
// The rejected text goes between the two parts, as in "Failed to convert 'none' to an appropriate
// cookie same site value".
inline constexpr char kSameSitePrefix[] = "Failed to convert '";
inline constexpr char kSameSiteSuffix[] =
    "' to an appropriate cookie same site value";
inline constexpr char kFailurePrefix[] = "Failed to set cookie - ";
static_assert(Length(kMissingUrlError) == 29 && Length(kSameSiteSuffix) == 42 &&
              Length(kFailurePrefix) == 23);

// What each exclusion reason says, by the engine's reason number.
inline constexpr const char* kExclusionReasonTexts[] = {
    "An unknown error was encountered. ",
    "The cookie is httpOnly. ",
    "The cookie is Secure but the URL is not. ",
    "The domain does not match the URL. ",
    "The path is not on the URL's path. ",
    "The cookie is SameSite=Strict in a cross-site context. ",
    "The cookie is SameSite=Lax in a cross-site context. ",
    "The cookie has no SameSite, taken as Lax, in a cross-site context. ",
    "The cookie is SameSite=None but not Secure. ",
    "The user's preferences block the cookie. ",
    "The cookie could not be stored. ",
    "The URL's scheme cannot have cookies. ",
    "A Secure cookie of the same name would be overwritten. ",
    "An httpOnly cookie would be overwritten. ",
    "The domain is not valid for the URL. ",
    "The cookie's name prefix is not honored. ",
    "The cookie is Partitioned but not Secure. ",
    "The name and value are too long. ",
    "An attribute value is too long. ",
    "The domain is not ASCII. ",
    "Third-party cookies are blocked in this set of sites. ",
    "The port does not match. ",
    "The scheme does not match. ",
    "The domain shadows another. ",
    "The cookie has a disallowed character. ",
    "Third-party cookies are phased out. ",
    "The cookie has neither name nor value. ",
    "The cookie aliases another. ",
};
// Catches an added or dropped entry but not a swapped pair, which would give two reasons each
// other's text.
static_assert(std::size(kExclusionReasonTexts) == 28);

}  // namespace vireo::cookies_names

#endif  // SRC_SESSION_COOKIES_NAMES_H_

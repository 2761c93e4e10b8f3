#ifndef SRC_COMMON_PRODUCT_INFO_H_
#define SRC_COMMON_PRODUCT_INFO_H_

namespace vireo {

// The product's own name: the product annotation of crash reports and the
// application name when the application sets none.
inline constexpr char kProductName[] = "Vireo";
// The lower-case form, the first element of Node.js's argument vector.
inline constexpr char kProductNameLowerCase[] = "vireo";

// The runtime's version, set by the build.
extern const char kProductVersion[];
// The source revision the build was configured from: "@" and 40 hex digits.
extern const char kProductRevision[];

}  // namespace vireo

#endif  // SRC_COMMON_PRODUCT_INFO_H_

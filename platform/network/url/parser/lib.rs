//! The URL parser behind GURL, with a C interface: parses one URL (against
//! an optional base) by the WHATWG URL rules and hands back its canonical
//! serialization with where each component lies in it.

use std::borrow::Cow;
use std::slice;

use url::{Position, Url};

/// A component as a byte range of the serialization.
#[repr(C)]
pub struct UrlSpan {
    begin: usize,
    len: usize,
}

#[repr(C)]
pub struct ParsedUrl {
    /// The serialization, owned by this library: give it back with
    /// `vireo_url_free`.
    href: *mut u8,
    href_len: usize,
    scheme: UrlSpan,
    username: UrlSpan,
    password: UrlSpan,
    host: UrlSpan,
    port: UrlSpan,
    path: UrlSpan,
    query: UrlSpan,
    fragment: UrlSpan,
    has_host: bool,
    has_query: bool,
    has_fragment: bool,
}

/// Bytes that are no UTF-8 read as U+FFFD, as a page's text decodes them.
unsafe fn text<'a>(data: *const u8, len: usize) -> Cow<'a, str> {
    if data.is_null() || len == 0 {
        return Cow::Borrowed("");
    }
    String::from_utf8_lossy(slice::from_raw_parts(data, len))
}

/// Where `part`, a slice of `url`'s serialization, lies in it (an empty
/// part may be a slice of something else).
fn span(url: &Url, part: Option<&str>) -> UrlSpan {
    match part {
        Some(part) if !part.is_empty() => UrlSpan {
            begin: part.as_ptr() as usize - url.as_str().as_ptr() as usize,
            len: part.len(),
        },
        _ => UrlSpan { begin: 0, len: 0 },
    }
}

/// Parses `input` (UTF-8), against `base` when `base` is not null. Fills
/// `out` and answers true for a valid URL; answers false, leaving `out`
/// alone, for an invalid one or a base that is no valid URL.
///
/// # Safety
/// `input` and `base` point to `input_len` and `base_len` readable bytes
/// (`base` may be null); `out` points to a writable `ParsedUrl`.
#[no_mangle]
pub unsafe extern "C" fn vireo_url_parse(
    input: *const u8,
    input_len: usize,
    base: *const u8,
    base_len: usize,
    out: *mut ParsedUrl,
) -> bool {
    let input = text(input, input_len);
    let base_url = if base.is_null() {
        None
    } else {
        match Url::parse(&text(base, base_len)) {
            Ok(url) => Some(url),
            Err(_) => return false,
        }
    };
    let url = match Url::options().base_url(base_url.as_ref()).parse(&input) {
        Ok(url) => url,
        Err(_) => return false,
    };
    let parsed = ParsedUrl {
        href: std::ptr::null_mut(),
        href_len: 0,
        scheme: span(&url, Some(url.scheme())),
        username: span(&url, Some(url.username())),
        password: span(&url, url.password()),
        host: span(&url, url.host_str()),
        port: span(&url, url.port().map(|_| &url[Position::BeforePort..Position::AfterPort])),
        path: span(&url, Some(url.path())),
        query: span(&url, url.query()),
        fragment: span(&url, url.fragment()),
        has_host: url.has_host(),
        has_query: url.query().is_some(),
        has_fragment: url.fragment().is_some(),
    };
    let href = String::from(url).into_bytes().into_boxed_slice();
    let href_len = href.len();
    *out = ParsedUrl {
        href: Box::into_raw(href) as *mut u8,
        href_len,
        ..parsed
    };
    true
}

/// Gives back a serialization `vireo_url_parse` handed out.
///
/// # Safety
/// `href` and `href_len` are those of one `ParsedUrl`, given back once.
#[no_mangle]
pub unsafe extern "C" fn vireo_url_free(href: *mut u8, href_len: usize) {
    if !href.is_null() {
        drop(Box::from_raw(slice::from_raw_parts_mut(href, href_len)));
    }
}

/// The URL API's setters, by number: 1 protocol, 2 username, 3 password,
/// 4 host, 5 hostname, 6 port, 7 pathname, 8 search, 9 hash.
fn apply_setter(url: &mut Url, setter: u32, value: &str) {
    use url::quirks;
    // A setter the URL refuses leaves it as it was.
    let _ = match setter {
        1 => quirks::set_protocol(url, value),
        2 => quirks::set_username(url, value),
        3 => quirks::set_password(url, value),
        4 => quirks::set_host(url, value),
        5 => quirks::set_hostname(url, value),
        6 => quirks::set_port(url, value),
        7 => {
            quirks::set_pathname(url, value);
            Ok(())
        }
        8 => {
            quirks::set_search(url, value);
            Ok(())
        }
        9 => {
            quirks::set_hash(url, value);
            Ok(())
        }
        _ => Err(()),
    };
}

/// Sets one component (numbered as `apply_setter` reads them) of `href`,
/// a valid URL's serialization, to `value` as the URL API's setter does.
/// Answers true and hands out the new serialization through `out` and
/// `out_len` (give it back with `vireo_url_free`); false when `href` is no
/// valid URL.
///
/// # Safety
/// `href` and `value` point to `href_len` and `value_len` readable bytes;
/// `out` and `out_len` are writable.
#[no_mangle]
pub unsafe extern "C" fn vireo_url_set(
    href: *const u8,
    href_len: usize,
    setter: u32,
    value: *const u8,
    value_len: usize,
    out: *mut *mut u8,
    out_len: *mut usize,
) -> bool {
    let mut url = match Url::parse(&text(href, href_len)) {
        Ok(url) => url,
        Err(_) => return false,
    };
    apply_setter(&mut url, setter, &text(value, value_len));
    // A path beginning with an empty segment, without a host, is written
    // after "/." so that it reads back as a path, not a host.
    let mut serialized = String::from(url.as_str());
    if !url.has_host() && url.path().starts_with("//") {
        let at = url[..Position::BeforePath].len();
        serialized.insert_str(at, "/.");
    }
    let serialized = serialized.into_bytes().into_boxed_slice();
    *out_len = serialized.len();
    *out = Box::into_raw(serialized) as *mut u8;
    true
}

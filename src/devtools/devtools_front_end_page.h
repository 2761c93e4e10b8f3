#ifndef SRC_DEVTOOLS_DEVTOOLS_FRONT_END_PAGE_H_
#define SRC_DEVTOOLS_DEVTOOLS_FRONT_END_PAGE_H_

namespace vireo {

// The front end's page and its script, served under the tools' bundled
// prefix.
extern const char kDevToolsFrontEndHtml[];
extern const char kDevToolsFrontEndScript[];

}  // namespace vireo

#endif  // SRC_DEVTOOLS_DEVTOOLS_FRONT_END_PAGE_H_

#ifndef SRC_DEVTOOLS_DEVTOOLS_FRONT_END_PAGE_H_
#define SRC_DEVTOOLS_DEVTOOLS_FRONT_END_PAGE_H_

namespace vireo {

// The front end's page: HTML with its script inline.
extern const char kDevToolsFrontEndPage[];

}  // namespace vireo

#endif  // SRC_DEVTOOLS_DEVTOOLS_FRONT_END_PAGE_H_

#ifndef SRC_CONTENTS_WEB_REQUEST_FRAME_DETAILS_H_
#define SRC_CONTENTS_WEB_REQUEST_FRAME_DETAILS_H_

namespace vireo {

// Lets web-request details name the frame and contents a request came
// from.
void InstallWebRequestFrameDetails();

}  // namespace vireo

#endif  // SRC_CONTENTS_WEB_REQUEST_FRAME_DETAILS_H_

#ifndef SRC_NET_TEST_CERTIFICATE_TESTING_MODULE_H_
#define SRC_NET_TEST_CERTIFICATE_TESTING_MODULE_H_

namespace vireo {

// Test controls of keys, certificates and trusted test roots, in every
// process. Test builds only.
void RegisterCertificateTestingModule();

}  // namespace vireo

#endif  // SRC_NET_TEST_CERTIFICATE_TESTING_MODULE_H_

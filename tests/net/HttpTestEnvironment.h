#pragma once
// Makes the test CA trusted by both HTTP clients for the whole test program.
// Every test file that talks TLS includes this header, so the trust is set up
// whichever of its tests runs alone.
#include <gtest/gtest.h>

#include "net/TlsTrust.h"
#include "tests/support/TestCertificates.h"

namespace lumiq::test {

class TrustTestCa : public ::testing::Environment {
 public:
  void SetUp() override { TrustExtraCertificates(TestCa().CertificatePem()); }
  void TearDown() override { TrustExtraCertificates({}); }
};

// Registered once per test program, however many files include this header.
inline const ::testing::Environment* const kTrustTestCa =
    ::testing::AddGlobalTestEnvironment(new TrustTestCa);

}  // namespace lumiq::test

#pragma once
// Makes the test CA trusted by both HTTP clients for the whole test program.
#include <gtest/gtest.h>

#include "net/TlsTrust.h"
#include "tests/support/TestCertificates.h"

namespace lumiq::test {

class TrustTestCa : public ::testing::Environment {
 public:
  void SetUp() override { TrustExtraCertificates(TestCa().CertificatePem()); }
  void TearDown() override { TrustExtraCertificates({}); }
};

}  // namespace lumiq::test

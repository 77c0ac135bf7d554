#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/model/model_on_data.h"

namespace {

// Gradients of F on the example data in the last phase, as the program computed them before
// the model's expressions were recorded as statements: each operation was its own tape
// variable then. Printed to the last bit.
struct gradient_case {
  const char* name;
  // The point: the start values, changed where a case needs it.
  std::vector<double> (*point)(const dvector& start);
  std::vector<double> gradient;
};

void PrintTo(const gradient_case& c, std::ostream* os) {
  *os << c.name;
}

std::vector<double> start_values(const dvector& start) {
  return {start.begin(), start.end()};
}

// B in GB starts near its upper bound with a capacity near its lower one, so that it falls to
// the floor from the second year on.
std::vector<double> on_the_floor(const dvector& start) {
  std::vector<double> x(start.begin(), start.end());
  x[7] = -0.9;
  x[8] = 0.9;
  return x;
}

// The parameter values the default run's estimation ends with.
std::vector<double> estimate(const dvector&) {
  return {
      0x1.8c4f3602c0aa5p-2,  0x1.241a270b6502cp-2,  0x1.8e6145a524d92p-3,  -0x1.4e403b03d90a3p-3,
      0x1.ddc9a55e70752p-2,  0x1.4693712201483p-2,  0x1.ee3d584e4eda2p-3,  0x1.49cffd4338d35p-3,
      -0x1.659fabacc3369p-5, 0x1.2b3b6d68252e6p-1,  -0x1.490f6246f4e19p-4, -0x1.8c2c9b656c43dp-3,
      0x1.fd2bc42019bb2p-2,  0x1.3306b93e9d21ap-4,  -0x1.4e0e0bc07b41dp-4, 0x1.4b10af95c2983p-1,
      0x1.4440c0318bc92p+2,  0x1.c69fb5d686ad6p-1,  0x1.a5d93634a3736p+1,  0x1.ffc60efd31708p-1,
      0x1.fe21c57b1bc99p+1,  0x1.0967052e1dcecp-2,  0x1.d1c2420caa271p-3,  0x1.7d796e5f503d2p-2,
      0x1.07a861811569dp-1,  -0x1.66f79d4a2300ap-1, 0x1.5a6f82fadcc71p-1,  -0x1.b3552a087f512p-3,
      0x1.86f9e8d6d2f12p-5,  -0x1.fe1a028d50d7p-1,
  };
}

const gradient_case gradient_cases[] = {
    {"start_values",
     start_values,
     {
         -0x1.4e1842910b4ap+4,  0x1.4928ae2e201aep+2,  0x1.4cb49099f4165p+2,  0x1.ad5977934d8edp-1,
         0x1.a011b73bd5cdcp+1,  -0x1.e4be3c7d0a63cp+1, 0x1.9f87b3af3cec8p+2,  0x1.f9bbf30e5cf19p+2,
         0x1.31cf294642dfdp+2,  -0x1.0c28dd5cc2f57p+1, -0x1.18df802dcdd14p+3, -0x1.5398812a4ad93p+2,
         0x1.35471c34f57d7p+1,  0x1.f9b13a13ceeb1p+2,  0x1.4bfa124bbe684p-1,  -0x1.1a97d947ca61dp+1,
         -0x1.cae4a526f6d7ep-1, -0x1.c9a667ca554e9p+0, 0x1.4c97b4737709bp-2,  -0x1.2b4c0a6d5af2p+0,
         0x1.23ae27b339552p-2,  0x1.771b02f9cdd67p+5,  -0x1.07b6521727138p+2, -0x1.6a71cfad4282dp+3,
         0x1.28992f5e4c875p-2,  0x1.15a9c887c6aefp-1,  0x1.2c0f4b12b9915p+1,  0x1.3aea49115038cp+1,
         -0x1.3e7fa5db1d271p-8, -0x1.7d38774ac4411p+0,
     }},
    {"on_the_floor",
     on_the_floor,
     {
         -0x1.e209c70c485ddp-18, 0x1.723e0b125a6f7p+3,  -0x1.0620e0347ca83p-1,
         -0x1.cb46d9c5f3207p-3,  -0x1.48095cbc97899p+2, 0x1.087890b1028e1p+3,
         -0x1.4cc116a28e4f4p-17, -0x1.8aa8a6d01c54p+3,  0x1.55f9223a2fcf4p+3,
         -0x1.99ece07cb31b4p-3,  -0x1.0b06ca4720337p+3, -0x1.b2ddf51bbdf81p+1,
         0x1.261d1a377f001p+3,   0x1.ef8aaaefb2df1p+6,  0x1.acb8209608fdap+1,
         -0x1.1a97d947ca61dp+1,  -0x1.cae4a526f6d7ep-1, -0x1.c9a667ca554e9p+0,
         0x1.4c97b4737709bp-2,   -0x1.2b4c0a6d5af2p+0,  0x1.23ae27b339552p-2,
         0x1.e8522af5f2ebcp-10,  -0x1.a2c65b3ab1c55p-2, 0x1.b76932e0c8186p-23,
         0x1.5348c81287d06p+0,   -0x1.3ba4d26b3fd87p+0, -0x1.8bc8c7fda44b8p-11,
         0x1.1663edef750d3p-2,   -0x1.2b11781b0169dp-4, -0x1.c5db2ffc6b109p-4,
     }},
    {"estimate",
     estimate,
     {
         -0x1.2b512c30aeca4p-18, -0x1.b83bf2078f49dp-18, -0x1.b978d30dc8ecp-20,
         -0x1.77320873ae969p-24, -0x1.4f54e20a46505p-21, -0x1.e2503bd2156c3p-20,
         0x1.3e0ac47c1b81dp-18,  0x1.ce51dc3e1cb45p-19,  0x1.75cc977df819cp-19,
         0x1.3b8b4b0052c0dp-20,  0x1.d2c5aba712f4ep-20,  0x1.289dc81f5c11cp-23,
         0x1.14793e2ec4f9fp-16,  0x1.94d3897bb21e5p-16,  0x1.98779fc66a3bcp-19,
         -0x1.4f59801333c1dp-28, -0x1.0f4a7699550abp-27, -0x1.3342d0167176dp-27,
         0x1.b1e3aefe0db49p-26,  -0x1.92d5d99582231p-24, 0x1.90f79e36d09dp-28,
         0x1.928288765c9a7p-17,  -0x1.2ba5a1e8c970ap-15, -0x1.ea778b0d10991p-18,
         -0x1.a7a89972b49cep-19, 0x1.486c8b217208dp-22,  0x1.0f6ea15ba2511p-20,
         0x1.cd1620845e7a8p-21,  -0x1.c72d041b7cca7p-21, 0x1.ede8e2cb41115p-22,
     }},
};

class RecordedGradientTest : public model_test::ScratchDirectoryTest,
                             public ::testing::WithParamInterface<gradient_case> {};

TEST_P(RecordedGradientTest, EqualsTheGradientOfOneTapeVariablePerOperation) {
  model_test::model_on_data run("examples/shoal.dat");
  const std::vector<double> point = GetParam().point(run.start());
  dvector x(1, static_cast<int>(point.size()));
  for (int i = 1; i <= x.size(); ++i) x(i) = point[static_cast<size_t>(i - 1)];
  dvector g(1, x.size());
  run.evaluator().value_and_gradient(x, g);
  ASSERT_EQ(g.size(), static_cast<int>(GetParam().gradient.size()));
  for (int i = 1; i <= g.size(); ++i) {
    const double expected = GetParam().gradient[static_cast<size_t>(i - 1)];
    EXPECT_NEAR(g(i), expected, 1e-13 * std::fabs(expected)) << "component " << i;
  }
}

using RecordedGradientPointTest = model_test::ScratchDirectoryTest;

TEST_F(RecordedGradientPointTest, TheFloorIsActiveOnTheFloor) {
  model_test::model_on_data run("examples/shoal.dat");
  const std::vector<double> point = on_the_floor(run.start());
  dvector x(1, static_cast<int>(point.size()));
  for (int i = 1; i <= x.size(); ++i) x(i) = point[static_cast<size_t>(i - 1)];
  run.evaluator().value(x);
  EXPECT_GT(value(run.model().fpenB_GB), 0);
}

INSTANTIATE_TEST_SUITE_P(ExampleData, RecordedGradientTest, ::testing::ValuesIn(gradient_cases),
                         [](const ::testing::TestParamInfo<gradient_case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

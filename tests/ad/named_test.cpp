#include "ad/named.h"

#include <gtest/gtest.h>

// A reported quantity is set from another named quantity at every evaluation; the report
// labels it by its own name, so assignment must carry the value and never the name.
TEST(NamedAssignmentTest, ScalarKeepsItsOwnName) {
  named_dvariable source;
  source.allocate("r_P_tot");
  source = 0.25;
  named_dvariable target;
  target.allocate("sd_r_P_tot");
  target = source;
  EXPECT_EQ(target.label(), adstring("sd_r_P_tot"));
  EXPECT_EQ(value(target), 0.25);
}

TEST(NamedAssignmentTest, VectorKeepsItsOwnName) {
  named_dvar_vector source;
  source.allocate(1, 2, "pred_bio_P_tot");
  source = 3.0;
  named_dvar_vector target;
  target.allocate(1, 2, "copy");
  target = source;
  EXPECT_EQ(target.label(), adstring("copy"));
  EXPECT_EQ(value(target(2)), 3.0);
}

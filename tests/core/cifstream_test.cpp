/*
 * Writes short texts to a file and reads them through the text input stream, which splits them
 * into tokens and skips comments that begin with a hash character. Two ways of reading are
 * compared. The extraction operator converts the leading part of a token and reports trouble only
 * through the stream state, while read_number accepts a number only if the whole token is one and
 * returns a status along with the token.
 */
#include "framework/core/cifstream.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scratch_directory.h"

namespace {

class cifstream_test : public scratch_directory_test {
 protected:
  // Each call rewrites the same file, so a test that opens a second text should be done with the
  // stream from the first.
  static cifstream open_text(const std::string& contents) {
    write_file("input.txt", contents);
    return cifstream("input.txt");
  }
};

TEST_F(cifstream_test, MissingFileIsNotOpen) {
  cifstream in("absent.dat");
  EXPECT_FALSE(in.is_open());
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(in.file_name().str(), "absent.dat");
}

TEST_F(cifstream_test, ReadsCountThenMatrixAfterCommentLine) {
  cifstream in = open_text("# number of years\n3\n1 2\n3 4 5\n6\n");
  int years = 0;
  in >> years;
  // The six numbers fill the matrix row by row whatever the line breaks: 1 2, then 3 4, then 5 6,
  // although the file puts 3 4 5 on one line.
  dmatrix data(1, years, 1, 2);
  in >> data;
  EXPECT_EQ(years, 3);
  EXPECT_EQ(data(1, 1), 1);
  EXPECT_EQ(data(2, 2), 4);
  EXPECT_EQ(data(3, 1), 5);
  EXPECT_EQ(data(3, 2), 6);
  EXPECT_FALSE(in.fail());
}

// Every layout below holds the numbers 5 and 7 and nothing else.
class comment_layout_test : public cifstream_test,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(comment_layout_test, SkipsCommentsWhereverATokenCouldStart) {
  cifstream in = open_text(GetParam());
  double first = 0;
  double second = 0;
  in >> first >> second;
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 7);
  EXPECT_FALSE(in.fail());
  // The strict read proves that nothing follows the 7, which two successful extractions alone
  // would not show.
  std::string rest;
  EXPECT_EQ(in.read_number(first, rest), token_status::end_of_input);
}

// In the last layout byte 26 ends the input, so the 9 after it must not be found. The literal is
// split there because a hexadecimal escape takes in every hex digit that follows, and the 9 would
// become part of it.
INSTANTIATE_TEST_SUITE_P(Layouts, comment_layout_test,
                         ::testing::Values("5 # five\n7\n", "# a\n\n# b\n5\n7\n",
                                           "# a\r\n\r\n# b\r\n5\r\n7\r\n",
                                           "# a\n\t\n# b # c\n5 7\n", "# a\n\t# b\n5\n\t7\n",
                                           "5\n\f# form feed first\n\v7",
                                           "#\n5\n#\n7\n# last line without end",
                                           "5\n7\n\x1a"
                                           "9\n"));

TEST_F(cifstream_test, LayoutEndedByByteTwentySixHoldsNoNumber) {
  cifstream in = open_text(
      "\x1a"
      "5 7");
  // Starts at 1 so that a store into the target would show; a failed integer read leaves it alone.
  int value = 1;
  in >> value;
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(in.fail());
  EXPECT_TRUE(in.eof());
}

TEST_F(cifstream_test, CarriageReturnIsDroppedEvenInsideToken) {
  // The carriage return does not separate tokens, so 1 and 2 join into 12 and only the space ends
  // the token.
  cifstream in = open_text("1\r2 3\r\n");
  EXPECT_EQ(in.read_token(), "12");
  EXPECT_EQ(in.read_token(), "3");
}

TEST_F(cifstream_test, HashInsideTokenBelongsToToken) {
  // A hash character starts a comment only where a token could start; after 12 it is an ordinary
  // character.
  cifstream in = open_text("12#3 4\n");
  EXPECT_EQ(in.read_token(), "12#3");
  EXPECT_EQ(in.read_token(), "4");
}

struct int_case {
  const char* token;
  int expected;
  bool fails;
};

void PrintTo(const int_case& c, std::ostream* os) {
  *os << testing::PrintToString(std::string(c.token));
}

class lenient_int_test : public cifstream_test, public ::testing::WithParamInterface<int_case> {};

TEST_P(lenient_int_test, ConvertsLeadingPartOfToken) {
  cifstream in = open_text(std::string(GetParam().token) + " 99\n");
  // Also the expected value of the failing cases, which shows that a failed conversion stores
  // nothing in an int.
  int value = -1;
  in >> value;
  EXPECT_EQ(value, GetParam().expected);
  EXPECT_EQ(in.fail(), GetParam().fails);
  // A standard stream in the fail state would ignore this extraction. Here the bad token has been
  // consumed and the next one is still converted.
  int next = 0;
  in >> next;
  EXPECT_EQ(next, 99) << "reading goes on after a failed conversion";
}

// Leading zeros do not mean octal: 0008 is 8. 0x1A fails instead of yielding the 0 before the x,
// and a number too large for an int fails instead of being cut to the largest one.
INSTANTIATE_TEST_SUITE_P(Tokens, lenient_int_test,
                         ::testing::Values(int_case{"0008", 8, false}, int_case{"0", 0, false},
                                           int_case{"007", 7, false}, int_case{"-12", -12, false},
                                           int_case{"12abc", 12, false}, int_case{"1.5", 1, false},
                                           int_case{"0x1A", -1, true}, int_case{"abc", -1, true},
                                           int_case{"99999999999", -1, true}));

struct double_case {
  const char* text;
  double expected;
  bool fails;
};

void PrintTo(const double_case& c, std::ostream* os) {
  *os << testing::PrintToString(std::string(c.text));
}

class lenient_double_test : public cifstream_test,
                            public ::testing::WithParamInterface<double_case> {};

TEST_P(lenient_double_test, ConvertsLeadingPartOrLeavesPreset) {
  cifstream in = open_text(GetParam().text);
  // Unlike an int, a double that cannot be read is overwritten: the failing cases expect 213.789
  // and not this -1. That holds for a bad token, an empty file and a file with only a comment.
  double value = -1;
  in >> value;
  EXPECT_EQ(value, GetParam().expected);
  EXPECT_EQ(in.fail(), GetParam().fails);
}

INSTANTIATE_TEST_SUITE_P(Tokens, lenient_double_test,
                         ::testing::Values(double_case{"2.5e3", 2500, false},
                                           double_case{"12abc", 12, false},
                                           double_case{"-.25", -0.25, false},
                                           double_case{"abc", 213.789, true},
                                           double_case{"", 213.789, true},
                                           double_case{"# only a comment", 213.789, true}));

// Once the x has set the fail state, comments are no longer skipped. The int read takes the lone
// hash as its token and fails, the double read then gets 4, and "words" is an ordinary token. The
// second double read passes over the hash in front of 6, which the int read did not do.
TEST_F(cifstream_test, FailedStreamReadsCommentsAsTokens) {
  cifstream in = open_text("x\n# 4 words\n# 6\n");
  int value = 0;
  in >> value;
  ASSERT_TRUE(in.fail());
  in >> value;
  EXPECT_EQ(value, 0) << "a lone comment character is no integer";
  double number = 0;
  in >> number;
  EXPECT_EQ(number, 4);
  EXPECT_EQ(in.read_token(), "words");
  in >> number;
  EXPECT_EQ(number, 6) << "a lone comment character before a double is dropped";
}

TEST_F(cifstream_test, EndOfFileStateComesWithLastToken) {
  // With no line feed, the reader meets the end of the file while looking for the end of the
  // token, so eof comes along with a good value. With a line feed it stops there, and eof comes
  // only with the next read, which fails and keeps the 5.
  cifstream ends_in_token = open_text("5");
  int value = 0;
  ends_in_token >> value;
  EXPECT_EQ(value, 5);
  EXPECT_TRUE(ends_in_token.eof());
  EXPECT_FALSE(ends_in_token.fail());

  cifstream ends_in_line_feed = open_text("5\n");
  ends_in_line_feed >> value;
  EXPECT_FALSE(ends_in_line_feed.eof());
  ends_in_line_feed >> value;
  EXPECT_TRUE(ends_in_line_feed.eof());
  EXPECT_TRUE(ends_in_line_feed.fail());
  EXPECT_EQ(value, 5);
}

TEST_F(cifstream_test, LongRunOfCharactersIsSplit) {
  // Five characters over the limit: the first token is cut at the limit without a failure, and the
  // remaining five form the next token.
  const std::string run(cifstream::max_token_length + 5, '7');
  cifstream in = open_text(run);
  EXPECT_EQ(in.read_token(), run.substr(0, cifstream::max_token_length));
  EXPECT_FALSE(in.eof());
  EXPECT_EQ(in.read_token(), "77777");
  EXPECT_TRUE(in.eof());
}

TEST_F(cifstream_test, ShortMatrixLeavesPresetValues) {
  cifstream in = open_text("1 2 3");
  // Four elements but three numbers: the last element gets the same 213.789 that a failed double
  // read stores.
  dmatrix data(1, 2, 1, 2);
  in >> data;
  EXPECT_EQ(data(2, 1), 3);
  EXPECT_EQ(data(2, 2), 213.789);
  EXPECT_TRUE(in.fail());
}

struct strict_case {
  const char* token;
  token_status as_int;
  token_status as_double;
};

void PrintTo(const strict_case& c, std::ostream* os) {
  *os << testing::PrintToString(std::string(c.token));
}

class strict_read_test : public cifstream_test,
                         public ::testing::WithParamInterface<strict_case> {};

TEST_P(strict_read_test, AcceptsOnlyWholeNumbers) {
  const strict_case& c = GetParam();
  // Both passes write and open the text anew, so the double read does not start where the int read
  // stopped.
  for (bool as_int : {true, false}) {
    cifstream in = open_text(std::string("# value\n") + c.token + "\n");
    std::string token;
    int int_value = -1;
    double double_value = -1;
    const token_status status =
        as_int ? in.read_number(int_value, token) : in.read_number(double_value, token);
    EXPECT_EQ(status, as_int ? c.as_int : c.as_double) << c.token;
    // The token is handed back even when it is refused, so a caller can quote it.
    EXPECT_EQ(token, c.token);
    EXPECT_EQ(in.fail(), status != token_status::ok);
    if (status != token_status::ok) {
      EXPECT_EQ(as_int ? int_value : double_value, -1);
    }
  }
}

constexpr token_status ok = token_status::ok;
constexpr token_status malformed = token_status::malformed;
constexpr token_status ended = token_status::end_of_input;

// A fraction is malformed only as an int. 1e999 overflows a double and nan is no number here, so
// both are refused, whereas strtod would accept the text nan. The empty token leaves only a
// comment and a blank line, which counts as the end of input.
INSTANTIATE_TEST_SUITE_P(Tokens, strict_read_test,
                         ::testing::Values(strict_case{"0008", ok, ok}, strict_case{"-3", ok, ok},
                                           strict_case{"1.5", malformed, ok},
                                           strict_case{"12abc", malformed, malformed},
                                           strict_case{"12,5", malformed, malformed},
                                           strict_case{"1e999", malformed, malformed},
                                           strict_case{"nan", malformed, malformed},
                                           strict_case{"", ended, ended}));

TEST_F(cifstream_test, StrictReadGivesValues) {
  cifstream in = open_text("42 -1.25e2");
  std::string token;
  int count = 0;
  double value = 0;
  EXPECT_EQ(in.read_number(count, token), ok);
  EXPECT_EQ(in.read_number(value, token), ok);
  EXPECT_EQ(count, 42);
  EXPECT_EQ(value, -125);
}

TEST_F(cifstream_test, RemainingTokenBoundCoversEveryToken) {
  for (const char* text : {"", "1", "1 2 3 4 5", "1\n2\n3\n", "12345"}) {
    cifstream in = open_text(text);
    // Must be asked for before the loop consumes the tokens it is compared with.
    const long long bound = in.max_remaining_tokens();
    long long tokens = 0;
    while (!in.read_token().empty()) ++tokens;
    EXPECT_GE(bound, tokens) << text;
    // Tokens need a separator between them, so n characters hold at most about n / 2 + 1. For "1 2
    // 3 4 5" that is 9 / 2 + 1 = 5, exactly the number present.
    EXPECT_LE(bound, static_cast<long long>(std::string(text).size()) / 2 + 1) << text;
  }
}

}  // namespace

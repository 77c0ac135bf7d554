#include "framework/core/binary_stream.h"

#include <cstring>

#include "base/open_failure.h"

namespace {

template <class Unsigned>
Unsigned decode_little_endian(const unsigned char* bytes) {
  Unsigned value = 0;
  for (size_t i = sizeof(Unsigned); i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

template <class Unsigned>
void encode_little_endian(Unsigned value, unsigned char* bytes) {
  for (size_t i = 0; i < sizeof(Unsigned); ++i) {
    bytes[i] = static_cast<unsigned char>(value & 0xff);
    value >>= 8;
  }
}

template <class Value, class Unsigned>
Value from_bits(Unsigned bits) {
  static_assert(sizeof(Value) == sizeof(Unsigned), "value and bit pattern differ in size");
  Value value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

template <class Unsigned, class Value>
Unsigned to_bits(Value value) {
  static_assert(sizeof(Value) == sizeof(Unsigned), "value and bit pattern differ in size");
  Unsigned bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

uistream::uistream(const std::string& file_name)
    : file_name_(file_name), file_(open_for_reading(file_name, open_error_)) {
  fail_ = file_ == nullptr;
}

uistream::~uistream() {
  if (file_ != nullptr) std::fclose(file_);
}

bool uistream::read_bytes(unsigned char* bytes, size_t count) {
  if (file_ == nullptr || std::fread(bytes, 1, count, file_) != count) {
    fail_ = true;
    eof_ = file_ == nullptr || std::feof(file_);
    return false;
  }
  return true;
}

uistream& uistream::operator>>(double& value) {
  unsigned char bytes[8];
  if (read_bytes(bytes, sizeof bytes))
    value = from_bits<double>(decode_little_endian<uint64_t>(bytes));
  return *this;
}

uistream& uistream::operator>>(float& value) {
  unsigned char bytes[4];
  if (read_bytes(bytes, sizeof bytes))
    value = from_bits<float>(decode_little_endian<uint32_t>(bytes));
  return *this;
}

uistream& uistream::operator>>(int32_t& value) {
  unsigned char bytes[4];
  if (read_bytes(bytes, sizeof bytes)) {
    value = from_bits<int32_t>(decode_little_endian<uint32_t>(bytes));
  }
  return *this;
}

uostream::uostream(const std::string& file_name, write_mode mode) {
  fail_ = !file_.create(file_name, mode);
}

void uostream::write_bytes(const unsigned char* bytes, size_t count) {
  if (!file_.write(reinterpret_cast<const char*>(bytes), count)) fail_ = true;
}

uostream& uostream::operator<<(double value) {
  unsigned char bytes[8];
  encode_little_endian(to_bits<uint64_t>(value), bytes);
  write_bytes(bytes, sizeof bytes);
  return *this;
}

uostream& uostream::operator<<(float value) {
  unsigned char bytes[4];
  encode_little_endian(to_bits<uint32_t>(value), bytes);
  write_bytes(bytes, sizeof bytes);
  return *this;
}

uostream& uostream::operator<<(int32_t value) {
  unsigned char bytes[4];
  encode_little_endian(to_bits<uint32_t>(value), bytes);
  write_bytes(bytes, sizeof bytes);
  return *this;
}

bool uostream::close() {
  if (!file_.is_open()) return !fail_;
  if (!file_.commit()) fail_ = true;
  return !fail_;
}

uistream& operator>>(uistream& in, dvector& values) {
  for (int i = values.indexmin(); i <= values.indexmax(); ++i) in >> values(i);
  return in;
}

uistream& operator>>(uistream& in, dmatrix& values) {
  for (int i = values.rowmin(); i <= values.rowmax(); ++i) in >> values(i);
  return in;
}

uostream& operator<<(uostream& out, const dvector& values) {
  for (int i = values.indexmin(); i <= values.indexmax(); ++i) out << values(i);
  return out;
}

uostream& operator<<(uostream& out, const dmatrix& values) {
  for (int i = values.rowmin(); i <= values.rowmax(); ++i) out << values(i);
  return out;
}

#pragma once
// RecordFile<R>: a file of fixed-length records of one record type (see record_layout.h) at a
// DOS path, through the DOS file view. Records are numbered from 1; record n begins at byte
// (n - 1) * kRecordSize<R>. The count comes from the file's length, and a last record cut short
// (a write that never finished, a file truncated by hand) is absent: it is not counted, reads as
// a record past the end, and the next append writes over it.
//
//   RecordFile<DoorRecord> doors(dos, "C:\\TWBBS\\DATA\\DOORDATA.@SC");
//   const int32_t n = doors.count();
//   DoorRecord door = doors.read(1);
//   door.times_used += 1;
//   doors.write(1, door);
//   const int32_t added = doors.append(DoorRecord{});
//
// Errors are the run-time errors of the DOS file view (platform::RuntimeError): opening as DOS
// OPEN raises them (path not found 76, bad file name 64, too many files 67, ...), a record number
// below 1 is "bad record number" (63), a full disk is 61, and any use of a closed file is "bad
// file mode" (54). Every write is one positioned write of the record's written part, so a record
// is never half written by this layer.

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/runtime_error.h"
#include "platform/dos/dos_files.h"
#include "store/kit/record_layout.h"

namespace tw::store {

template <Record R>
class RecordFile {
 public:
  static constexpr int64_t kLength = static_cast<int64_t>(kRecordSize<R>);

  // A closed file.
  RecordFile() = default;
  // Opens the file for reading and writing, creating it when it is missing.
  RecordFile(platform::DosFileSystem& dos, std::string dos_path)
      : dos_(&dos),
        path_(std::move(dos_path)),
        file_(dos.open(path_, platform::OpenMode::kRandom, static_cast<int>(kLength))) {}

  [[nodiscard]] bool is_open() const { return file_.is_open(); }
  void close() { file_.close(); }
  [[nodiscard]] const std::string& path() const { return path_; }

  // The file's length in bytes, and the number of whole records in it.
  [[nodiscard]] int64_t length() const { return file_.length(); }
  [[nodiscard]] int32_t count() const {
    return static_cast<int32_t>(std::min<int64_t>(whole_records<R>(length()), INT32_MAX));
  }
  // True when record n is in the file (1 <= n <= count()).
  [[nodiscard]] bool contains(int32_t n) const { return n >= 1 && n <= count(); }

  // Record n. A record the file does not hold whole reads as NUL bytes decode (nul_record), as
  // the run-time's GET gives a record past the end.
  [[nodiscard]] R read(int32_t n) const {
    const std::string bytes = file_.read_at(offset(n), kRecordSize<R>);
    if (bytes.size() < kWrittenSize<R>) return nul_record<R>();
    return decode_record<R>(bytes);
  }
  // One field of record n, read alone: read_field(n, &UserRecord::name). A record the file does
  // not hold whole gives the field as NUL bytes decode it.
  template <class T>
  [[nodiscard]] T read_field(int32_t n, T R::*member) const {
    constexpr size_t width = FieldCodec<T>::kWidth;
    const size_t at = member_offset(member);
    std::string bytes;
    if (contains(n)) bytes = file_.read_at(offset(n) + static_cast<int64_t>(at), width);
    if (bytes.size() != width) bytes.assign(width, '\0');
    T value{};
    FieldCodec<T>::get(bytes, 0, value);
    return value;
  }
  // Records first .. first + n - 1, as many of them as the file holds whole, in one read.
  [[nodiscard]] std::vector<R> read_range(int32_t first, int32_t n) const {
    return decode_records<R>(range_bytes(first, n));
  }
  // One field of each of those records, in one read: read_fields(1, 64, &UserRecord::name).
  template <class T>
  [[nodiscard]] std::vector<T> read_fields(int32_t first, int32_t n, T R::*member) const {
    const size_t at = member_offset(member);
    const std::string bytes = range_bytes(first, n);
    std::vector<T> values(
        static_cast<size_t>(whole_records<R>(static_cast<int64_t>(bytes.size()))));
    for (size_t k = 0; k < values.size(); ++k)
      FieldCodec<T>::get(bytes, k * kRecordSize<R> + at, values[k]);
    return values;
  }
  // Every whole record of the file.
  [[nodiscard]] std::vector<R> read_all() const { return read_range(1, count()); }

  // Writes record n in place; a number past the end makes the file longer (the records between
  // read as NUL bytes).
  void write(int32_t n, const R& record) { file_.write_at(offset(n), encode_record(record)); }
  // Writes records first, first + 1, ... in place with one write.
  void write_range(int32_t first, const std::vector<R>& records) {
    if (!records.empty()) file_.write_at(offset(first), encode_records(records));
  }
  // Writes the record after the last whole one and returns its number.
  int32_t append(const R& record) {
    const int32_t n = count() + 1;
    write(n, record);
    return n;
  }
  // Replaces the whole file with these records at once (a temporary file renamed over it, so a
  // crash leaves the old file or the new one) and opens it again.
  void replace_all(const std::vector<R>& records) {
    require_open();
    file_.close();
    dos_->write_file_atomically(path_, encode_records(records));
    file_ = dos_->open(path_, platform::OpenMode::kRandom, static_cast<int>(kLength));
  }

 private:
  [[nodiscard]] int64_t offset(int32_t n) const {
    require_open();
    if (n < 1) {
      throw platform::RuntimeError(platform::ErrorNumber::kBadRecordNumber,
                                   "bad record number " + std::to_string(n) + " in " + path_);
    }
    return record_start<R>(n);
  }
  // The bytes of records first .. first + n - 1 that the file holds whole.
  [[nodiscard]] std::string range_bytes(int32_t first, int32_t n) const {
    const int64_t start = offset(first);
    const int32_t available = std::max(0, std::min(n, count() - first + 1));
    if (available == 0) return {};
    return file_.read_at(start, static_cast<size_t>(available) * kRecordSize<R>);
  }
  template <class T>
  [[nodiscard]] static size_t member_offset(T R::*member) {
    const size_t at = field_offset<R>(member);
    if (at >= kRecordSize<R>) throw std::logic_error("a member the record's layout does not list");
    return at;
  }
  void require_open() const {
    if (!dos_ || !file_.is_open()) {
      throw platform::RuntimeError(platform::ErrorNumber::kBadFileMode,
                                   "record file not open: " + path_);
    }
  }

  platform::DosFileSystem* dos_ = nullptr;
  std::string path_;
  platform::DosFile file_;
};

}  // namespace tw::store

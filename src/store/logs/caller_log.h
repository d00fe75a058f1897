#pragma once
// CALLLOG.@SC: the caller log, a text file only ever appended to and meant for the text display
// (it holds colour codes). One record a logged call, under a header written when the file is new.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos_files.h"

namespace tw::store {

// What a call record is made from.
struct CallRecordInputs {
  enum class Kind {
    kPreLogon,     // nobody logged on: the activity before logon
    kRemoteSysop,  // account 1 on a remote call
    kAccount,      // any other account
  };
  Kind kind = Kind::kPreLogon;
  std::string now;            // DateStamp at the end of the call
  std::string activity;       // the activity text (the log without its last comma)
  int32_t caller_number = 0;  // after this call was counted
  std::string user_name;      // as shown (ProperCase)
  std::string record_name;    // the name stored in the record: "*-*" once the account is deleted
  int16_t account = 0;
  std::string first_name;  // trailing blanks removed
  std::string phone;       // the 12-character field as stored
  int16_t security_level = 0;
  std::optional<int16_t> remote_speed;  // none: a local logon
  int16_t calls = 0;
  int16_t calls_today = 0;
  std::string logon_stamp;
  std::string birthdate;  // trailing blanks removed
  int32_t seconds_on = 0;
};

// The header of a new caller log.
[[nodiscard]] std::string format_call_log_header(std::string_view now);
// One call record, from the colour reset that opens it to the bar that closes it. Columns for
// TAB are counted from 1 after the last CR, every byte (colour codes too) taking one.
[[nodiscard]] std::string format_call_record(const CallRecordInputs& in);

// Appends the record to the caller log at path (CALLLOG.@SC, file name slot 6), after the header
// when the file is shorter than 80 bytes.
void append_call_record(platform::DosFileSystem& dos, std::string_view path,
                        const CallRecordInputs& in);

}  // namespace tw::store

#include "store/system/board_config.h"

#include "platform/core/runtime_error.h"
#include "store/kit/item_reader.h"

namespace tw::board {
namespace {

constexpr int kReservedIntegers = 10;

int16_t read_count(ItemReader& in, const char* what) {
  const int16_t count = in.read_int16();
  if (count < 0) {
    throw platform::RuntimeError(
        platform::ErrorNumber::kIllegalFunctionCall,
        std::string("the ") + what + " count is negative (" + std::to_string(count) + ")");
  }
  return count;
}

}  // namespace

BoardConfig parse_board_config(std::string_view file_bytes) {
  ItemReader in(file_bytes);
  BoardConfig config;
  config.board_name = in.read_string();
  config.com_port = in.read_int16();
  config.port_speed = in.read_int32();
  config.escape_hang_up = in.read_int16();
  config.modem_init = in.read_string();
  config.data_directory = in.read_string();
  config.text_directory = in.read_string();
  config.mail_directory = in.read_string();
  config.batch_directory = in.read_string();
  config.file_directory = in.read_string();
  config.message_directory = in.read_string();
  config.begin_of_day_command = in.read_string();
  config.option_letters = in.read_string();
  for (int16_t& minutes : config.time_limits)
    minutes = in.read_int16();
  for (int reserved = 0; reserved < kReservedIntegers; ++reserved)
    (void)in.read_int16();
  config.new_user_level = in.read_int16();
  config.minimum_speed = in.read_int16();
  const int16_t protocols = read_count(in, "protocol");
  for (int k = 0; k < protocols; ++k) {
    ExternalProtocol protocol;
    protocol.menu_name = in.read_string();
    protocol.upload_batch = in.read_string();
    protocol.download_batch = in.read_string();
    config.protocols.push_back(std::move(protocol));
  }
  (void)in.read_int16();  // reserved
  const int16_t archivers = read_count(in, "archive viewer");
  for (int k = 0; k < archivers; ++k) {
    ArchiveViewer viewer;
    viewer.extension = in.read_string();
    viewer.command = in.read_string();
    config.archivers.push_back(std::move(viewer));
  }
  return config;
}

std::string format_board_config(const BoardConfig& config) {
  ItemWriter out;
  const auto string_line = [&out](const std::string& text) {
    out.write_string(text);
    out.end_line();
  };
  const auto number_line = [&out](int64_t value) {
    out.write_int(value);
    out.end_line();
  };
  string_line(config.board_name);
  number_line(config.com_port);
  number_line(config.port_speed);
  number_line(config.escape_hang_up);
  string_line(config.modem_init);
  string_line(config.data_directory);
  string_line(config.text_directory);
  string_line(config.mail_directory);
  string_line(config.batch_directory);
  out.write_string(config.file_directory);
  out.write_string(config.message_directory);
  out.write_string(config.begin_of_day_command);
  out.end_line();
  string_line(config.option_letters);
  for (const int16_t minutes : config.time_limits)
    out.write_int(minutes);
  out.end_line();
  for (int reserved = 0; reserved < kReservedIntegers; ++reserved)
    out.write_int(0);
  out.end_line();
  number_line(config.new_user_level);
  number_line(config.minimum_speed);
  number_line(static_cast<int64_t>(config.protocols.size()));
  for (const ExternalProtocol& protocol : config.protocols) {
    out.write_string(protocol.menu_name);
    out.write_string(protocol.upload_batch);
    out.write_string(protocol.download_batch);
    out.end_line();
  }
  number_line(0);  // reserved
  number_line(static_cast<int64_t>(config.archivers.size()));
  for (const ArchiveViewer& viewer : config.archivers) {
    out.write_string(viewer.extension);
    out.write_string(viewer.command);
    out.end_line();
  }
  return out.text();
}

}  // namespace tw::board

/*
 * Turns the configuration file's bytes into a BoardConfig and back, both by way of the one table
 * kConfigItems. Reading and writing walk the same rows, so a row moved, added or dropped changes
 * the format in both directions at once. Rows marked reserved stand for items that no field keeps.
 */
#include "store/system/board_config.h"

#include "platform/core/runtime_error.h"
#include "store/kit/item_layout.h"
#include "store/kit/item_reader.h"

namespace tw::store {
namespace {

using C = BoardConfig;

// The configuration tool's layout: one table row a line, the three directories of the file
// section and the message base on one line.
constexpr auto kConfigItems = item_layout(  //
    item(&C::board_name), line_end(),       //
    item(&C::com_port), line_end(),         //
    item(&C::port_speed), line_end(),       //
    item(&C::escape_hang_up), line_end(),   //
    item(&C::modem_init), line_end(),       //
    item(&C::data_directory), line_end(),   //
    item(&C::text_directory), line_end(),   //
    item(&C::mail_directory), line_end(),   //
    item(&C::batch_directory), line_end(),  //
    item(&C::file_directory), item(&C::message_directory), item(&C::begin_of_day_command),
    line_end(),                            //
    item(&C::option_letters), line_end(),  //
    item(&C::time_limits), line_end(),     //
    reserved(10), line_end(),              //
    item(&C::new_user_level), line_end(),  //
    item(&C::minimum_speed), line_end(),   //
    list(&C::protocols, "protocol",        //
         item(&ExternalProtocol::menu_name), item(&ExternalProtocol::upload_batch),
         item(&ExternalProtocol::download_batch), line_end()),
    reserved(1), line_end(),               //
    list(&C::archivers, "archive viewer",  //
         item(&ArchiveViewer::extension), item(&ArchiveViewer::command), line_end()));

}  // namespace

BoardConfig parse_board_config(std::string_view file_bytes) {
  ItemReader in(file_bytes);
  BoardConfig config;
  // Trouble in the file leaves here as an exception, so a caller never holds a half-filled
  // configuration.
  read_items(in, kConfigItems, config);
  return config;
}

std::string format_board_config(const BoardConfig& config) {
  // Whatever a file held in its reserved places is not in config, so reading and rewriting a file
  // does not carry it over.
  return write_items(kConfigItems, config);
}

}  // namespace tw::store

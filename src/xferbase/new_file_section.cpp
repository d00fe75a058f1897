#include "xferbase/new_file_section.h"

#include <vector>

#include "store/files/file_records.h"
#include "store/kit/text_case.h"
#include "store/kit/time_helpers.h"
#include "xferbase/open_area.h"

namespace tw::xferbase {

NewFileSection new_file_section(const store::BoardConfig& config, const platform::Clock& clock) {
  store::DirRecord sysop = store::default_directory(config, 1, 1);
  store::DirRecord first = store::default_directory(config, 2, 2);
  first.name = "General files";
  first.file_count = 1;
  first.newest_serial = 1;

  store::FileRecord welcome;
  welcome.file_name = store::lcase(kWelcomeFile);
  welcome.description = "Welcome: how the board's file section works";
  welcome.long_description =
      "A short text file in a ZIP archive: view it\r"
      "with V, take it with D, or add it to a batch\r"
      "with A.\r";
  welcome.uploader = "Tarnwick BBS  (#0)";
  welcome.upload_date = store::DateStamp(clock).substr(0, 12);
  welcome.upload_stamp = store::upload_stamp(clock);
  welcome.point_value = -1;  // free
  welcome.serial = 1;

  NewFileSection section;
  section.directory_list = store::encode_records(std::vector{sysop, first});
  section.first_list = store::encode_record(welcome);
  return section;
}

}  // namespace tw::xferbase

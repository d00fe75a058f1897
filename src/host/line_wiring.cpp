/*
 * Works out which line sits on each COM port, opens those lines and fits them to the PC.
 * line_specs merges the command line with the settings file, open_lines turns the result into open
 * backends, and attach_lines hands them to the Pc and keeps its status text current. A line that
 * cannot open is reported to messages and left out, so the rest can still come up.
 * unwired_modem_port and web_page_source read the board's configuration and fall back quietly when
 * it cannot be parsed.
 */
#include "host/line_wiring.h"

#include <exception>
#include <functional>

#include "platform/core/runtime_error.h"
#include "platform/line/tty_line.h"
#include "platform/modem/modem_line.h"
#include "platform/modem/ssh_server.h"
#include "platform/modem/ws_server.h"
#include "platform/pc/pc.h"
#include "store/system/board_config.h"

namespace tw::host {

namespace {

// Keeps the host line in step with the lines' states.
struct HostLine {
  // A reference, so the Pc must outlive the listeners that use this HostLine.
  platform::Pc& pc;
  std::array<std::string, 4> parts;
  void show() {
    std::string text;
    for (const std::string& part : parts) {
      if (part.empty()) continue;
      if (!text.empty()) text += "  ";
      text += part;
    }
    pc.host_status().line = text;
  }
};

}  // namespace

std::variant<std::array<std::optional<LineSpec>, 4>, std::string> line_specs(
    const RunOptions& options, const HostSettings& settings) {
  std::array<std::optional<LineSpec>, 4> specs = options.com;
  for (size_t i = 0; i < specs.size(); ++i) {
    // The command line wins, and the setting for that port is then not even parsed, so a mistake
    // in it does not stop the run.
    if (specs[i]) continue;
    const std::string key = "com" + std::to_string(i + 1);
    const auto value = settings.get(key);
    if (!value || value->empty()) continue;
    auto line_spec = parse_line_spec(*value);
    if (auto* error = std::get_if<std::string>(&line_spec)) return key + ": " + *error;
    specs[i] = std::get<LineSpec>(line_spec);
  }
  return specs;
}

std::string unwired_modem_port(std::string_view config_bytes,
                               const std::array<std::optional<LineSpec>, 4>& specs) {
  store::BoardConfig config;
  try {
    config = store::parse_board_config(config_bytes);
  } catch (const std::exception&) {
    return {};
  }
  const int com = config.com_port;
  // com is tested for 1 to 4 before it is used as an index. An empty result means there is nothing
  // to tell, as when port_speed is 0 or the port has a line.
  if (config.port_speed == 0 || com < 1 || com > 4 || specs[static_cast<size_t>(com - 1)]) {
    return {};
  }
  const std::string port = "COM" + std::to_string(com);
  std::string wired;
  for (size_t i = 0; i < specs.size(); ++i) {
    // With com_port 2 and lines on COM1 and COM3, wired becomes "COM1, COM3" and the message
    // points at COM2.
    if (specs[i]) wired += (wired.empty() ? "" : ", ") + ("COM" + std::to_string(i + 1));
  }
  return "CONFIG.@SC puts the modem on " + port + ", and no line is wired to " + port +
         (wired.empty() ? "" : " (lines are on " + wired + ")") + "; give it one with --com" +
         std::to_string(com) + " or the com" + std::to_string(com) +
         " key of tarnwick.conf, or name the wired port in CONFIG.@SC";
}

namespace {

// The SSH side of a modem line, or null (reported) when it cannot open.
std::unique_ptr<platform::SshServer> open_ssh(const Endpoint& endpoint,
                                              const std::filesystem::path& host_key,
                                              const std::string& port, const std::string& without,
                                              std::ostream& messages) {
  auto opened = platform::SshServer::open(endpoint.host, endpoint.port, host_key);
  if (auto* error = std::get_if<std::string>(&opened)) {
    messages << "tarnwick: " << port << ": " << *error << without;
    return nullptr;
  }
  auto server = std::move(std::get<std::unique_ptr<platform::SshServer>>(opened));
  if (server->key_created()) {
    messages << "tarnwick: " << port << ": made a new SSH host key, " << server->key_file().string()
             << "\n";
  }
  messages << "tarnwick: " << port << ": SSH host key fingerprint " << server->fingerprint()
           << "\n";
  return server;
}

// The web side of a modem line, or null (reported) when it cannot open.
std::unique_ptr<platform::WsServer> open_web(const Endpoint& endpoint,
                                             const platform::ModemSettings& modem,
                                             const WebPageSource& source, const std::string& port,
                                             const std::string& without, std::ostream& messages) {
  // The page is loaded before the server opens, so when it cannot be loaded no web port is opened.
  auto page = platform::WebPage::load(source.folder, source.title);
  if (auto* error = std::get_if<std::string>(&page)) {
    messages << "tarnwick: " << port << ": web: " << *error << without;
    return nullptr;
  }
  platform::WsServer::Options options;
  options.host = endpoint.host;
  options.port = endpoint.port;
  // The web server's request limit is taken from the modem's esc_gate_seconds, so changing that
  // setting changes this one too.
  options.request_seconds = modem.esc_gate_seconds;
  options.trusted_proxy = modem.web_trusted_proxy;
  auto opened = platform::WsServer::open(options, std::move(std::get<platform::WebPage>(page)));
  if (auto* error = std::get_if<std::string>(&opened)) {
    messages << "tarnwick: " << port << ": " << *error << without;
    return nullptr;
  }
  return std::move(std::get<std::unique_ptr<platform::WsServer>>(opened));
}

// What the sysop reads after a side of a line could not open: what the line does without it.
std::string without_side(bool telnet, bool other, const char* other_kind) {
  // telnet and other say which sides are left. With both, and an other_kind of "SSH", the text
  // reads "the line answers telnet and SSH callers"; with neither, the line is given up.
  if (!telnet && !other) return "; the board runs without this line\n";
  if (!other) return "; the line answers telnet callers alone\n";
  return std::string("; the line answers ") + (telnet ? "telnet and " : "") + other_kind +
         " callers\n";
}

}  // namespace

WebPageSource web_page_source(const std::filesystem::path& board, std::string_view config_bytes) {
  WebPageSource source;
  std::error_code ec;
  // The error_code form keeps a failed lookup from throwing; it then counts as no folder, and
  // TW_WEB_PAGE_DIR is used.
  source.folder =
      std::filesystem::is_directory(board / "web", ec) ? board / "web" : TW_WEB_PAGE_DIR;
  source.title = "Tarnwick BBS";
  try {
    const std::string name = store::parse_board_config(config_bytes).board_name;
    // A name that is empty or all spaces keeps the default title; so does a configuration that
    // fails to parse.
    if (name.find_first_not_of(' ') != std::string::npos) source.title = name;
  } catch (const std::exception&) {
  }
  return source;
}

std::vector<ComLine> open_lines(const std::array<std::optional<LineSpec>, 4>& specs,
                                const platform::ModemSettings& modem,
                                const std::filesystem::path& ssh_host_key,
                                const WebPageSource& web_page, const platform::Clock& clock,
                                std::ostream& messages) {
  std::vector<ComLine> lines;
  for (size_t i = 0; i < specs.size(); ++i) {
    if (!specs[i]) continue;
    ComLine line;
    line.com = static_cast<int>(i + 1);
    line.line_spec = *specs[i];
    const std::string port = "COM" + std::to_string(line.com);
    if (line.line_spec.kind == LineSpec::Kind::kModem) {
      const auto& telnet = line.line_spec.telnet;
      const auto& web_side = line.line_spec.web;
      std::unique_ptr<platform::SshServer> ssh;
      if (line.line_spec.ssh) {
        // The web side has not been tried yet, so the message speaks of it as asked for. If it
        // then fails too, the second message corrects the first: without telnet, it says the board
        // runs without this line.
        ssh = open_ssh(*line.line_spec.ssh, ssh_host_key, port,
                       without_side(telnet.has_value(), web_side.has_value(), "web"), messages);
      }
      std::unique_ptr<platform::WsServer> web;
      if (web_side) {
        // ssh has been tried by now, so this tests whether it opened, not whether it was asked
        // for.
        web = open_web(*web_side, modem, web_page, port,
                       without_side(telnet.has_value(), ssh != nullptr, "SSH"), messages);
      }
      // Nothing more is printed: the failed sides have already been reported.
      if (!telnet && !ssh && !web) continue;
      platform::ModemSettings settings = modem;
      settings.telnet = telnet.has_value();
      if (telnet) {
        settings.host = telnet->host;
        settings.port = telnet->port;
      }
      auto opened = platform::ModemLine::open(settings, clock, std::move(ssh), std::move(web));
      if (auto* error = std::get_if<std::string>(&opened)) {
        messages << "tarnwick: " << port << ": " << *error
                 << "; the board runs without this line\n";
        continue;
      }
      line.backend = std::move(std::get<std::unique_ptr<platform::ModemLine>>(opened));
    } else {
      try {
        line.backend = std::make_unique<platform::TtyLine>(clock, line.line_spec.device.string());
      } catch (const platform::RuntimeError& e) {
        messages << "tarnwick: " << port << ": " << e.what()
                 << "; the board runs without this line\n";
        continue;
      }
    }
    // Only a line whose backend was opened gets this far, and attach_lines relies on that when it
    // uses backend unchecked.
    lines.push_back(std::move(line));
  }
  return lines;
}

void attach_lines(platform::Pc& pc, std::vector<ComLine> lines) {
  // Shared because the listeners below go on using it after this function returns.
  auto host_line = std::make_shared<HostLine>(HostLine{pc, {}});
  for (ComLine& line : lines) {
    const std::string port = "COM" + std::to_string(line.com);
    const size_t slot = static_cast<size_t>(line.com - 1);
    if (const std::string key = line.backend->ssh_fingerprint(); !key.empty()) {
      pc.host_status().notes.push_back(port + " SSH key " + key);
    }
    host_line->parts[slot] = port + " " + line.backend->describe();
    // Only a modem line gets a listener; the text of a serial device stays as describe gave it
    // here.
    if (auto* modem = dynamic_cast<platform::ModemLine*>(line.backend.get())) {
      modem->set_status_listener([host_line, slot, port](const std::string& status) {
        host_line->parts[slot] = port + " " + status;
        host_line->show();
      });
    }
    // The backend is moved away, so the fingerprint, the description and the listener must all be
    // dealt with before this.
    pc.attach_line(line.com, std::move(line.backend));
  }
  host_line->show();
}

}  // namespace tw::host

/*
 * Serves web connections through libwebsockets inside a poll loop that the caller runs. adopt()
 * gives an accepted socket to the library and ties it to a WsWire, which the library's callbacks
 * share with the board's side. prepare() enters the request sockets in the poll set; dispatch()
 * hands the results to the library, whose callbacks run inside that call and leave flags and bytes
 * in the wire. dispatch() then sorts the requests: opened WebSockets move to callers_ for
 * take_callers(), ended or overdue ones go. prepare() must precede dispatch() on the same PollSet,
 * since it records the index dispatch() reads.
 */
#include "platform/modem/ws_server.h"

#include <libwebsockets.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace tw::platform {

namespace {

// Writes the payload of a frame or an HTTP body piece: the library wants LWS_PRE bytes of room
// before it.
int write_piece(lws* wsi, std::string_view bytes, lws_write_protocol kind) {
  std::vector<unsigned char> buffer(LWS_PRE + bytes.size());
  std::memcpy(buffer.data() + LWS_PRE, bytes.data(), bytes.size());
  return lws_write(wsi, buffer.data() + LWS_PRE, bytes.size(), kind);
}

// An absent header, one longer than limit and a failed copy all come back as an empty string, so
// callers cannot tell them apart. The extra byte is for the terminating NUL that lws_hdr_copy
// writes; the resize cuts it off again.
std::string header(lws* wsi, lws_token_indexes token, size_t limit) {
  const int length = lws_hdr_total_length(wsi, token);
  if (length <= 0 || static_cast<size_t>(length) > limit) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int copied = lws_hdr_copy(wsi, text.data(), static_cast<int>(text.size()), token);
  if (copied < 0) return {};
  text.resize(static_cast<size_t>(copied));
  return text;
}

}  // namespace

struct WsServer::Callback {
  static int on_event(lws* wsi, lws_callback_reasons reason, void*, void* in, size_t length) {
    // Null until adopt() has attached the wire, and again after drop() has detached it, so the
    // cases below test it before use.
    auto* wire = static_cast<WsWire*>(lws_get_opaque_user_data(wsi));
    switch (reason) {
      case LWS_CALLBACK_HTTP:
        return wire ? http_request(wsi, *wire, static_cast<const char*>(in)) : -1;
      case LWS_CALLBACK_HTTP_WRITEABLE:
        return wire ? http_body(wsi, *wire) : -1;
      case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
        return wire ? upgrade(wsi, *wire) : 1;
      case LWS_CALLBACK_ESTABLISHED:
        if (!wire) return -1;
        wire->upgraded = true;
        return 0;
      case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
        // Nothing after the caller's close is the caller's typing, however the bytes were cut.
        if (wire) wire->peer_closed = true;
        return 0;
      case LWS_CALLBACK_RECEIVE:
        return wire ? receive(wsi, *wire, static_cast<const char*>(in), length) : -1;
      case LWS_CALLBACK_SERVER_WRITEABLE:
        return wire ? ws_output(wsi, *wire) : -1;
      case LWS_CALLBACK_CLOSED:
      case LWS_CALLBACK_CLOSED_HTTP:
        if (wire) wire->ended = true;
        return 0;
      case LWS_CALLBACK_WSI_DESTROY:
        if (wire) {
          wire->ended = true;
          // The library frees the connection after this event; with wsi null, the wire's
          // service(), write_now() and drop() return early instead of using a dead pointer.
          wire->wsi = nullptr;
        }
        return 0;
      default:
        return 0;
    }
  }

  static WsServer& server_of(lws* wsi) {
    return *static_cast<WsServer*>(lws_context_user(lws_get_context(wsi)));
  }

  static int refuse(lws* wsi, unsigned status) {
    (void)lws_return_http_status(wsi, status, nullptr);
    return -1;  // the connection goes with the refusal
  }

  static int http_request(lws* wsi, WsWire& wire, const char* path) {
    const bool get = lws_hdr_total_length(wsi, WSI_TOKEN_GET_URI) > 0;
    const bool head = !get && lws_hdr_total_length(wsi, WSI_TOKEN_HEAD_URI) > 0;
    if (!get && !head) return refuse(wsi, HTTP_STATUS_METHOD_NOT_ALLOWED);
    const WebPage::File* file = path ? server_of(wsi).page_.find(path) : nullptr;
    if (!file) return refuse(wsi, HTTP_STATUS_NOT_FOUND);
    unsigned char buffer[LWS_PRE + 1024];
    unsigned char* start = buffer + LWS_PRE;
    unsigned char* p = start;
    // Leaves 1023 bytes for the headers. If they do not fit, one of the calls below fails and the
    // connection is closed without a response.
    unsigned char* end = buffer + sizeof buffer - 1;
    const auto add = [&](const char* name, const char* value) {
      return lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(name),
                                         reinterpret_cast<const unsigned char*>(value),
                                         static_cast<int>(std::strlen(value)), &p, end) == 0;
    };
    if (lws_add_http_common_headers(wsi, HTTP_STATUS_OK, file->type.c_str(), file->body.size(), &p,
                                    end) != 0 ||
        !add("cache-control:", "no-cache") || !add("x-content-type-options:", "nosniff") ||
        lws_finalize_write_http_header(wsi, start, &p, end) != 0) {
      return -1;
    }
    // HEAD gets the same headers, the body's length included, and no body. A nonzero result from
    // the library means the connection cannot take another request.
    if (head) return lws_http_transaction_completed(wsi) ? -1 : 0;
    // Points into the server's page_ rather than at a copy, so page_ must stay unchanged while
    // requests are being served.
    wire.body = &file->body;
    wire.body_sent = 0;
    wire.want_write = true;
    lws_callback_on_writable(wsi);
    return 0;
  }

  // Sends one chunk per writable callback, so a large file does not hold up the other sockets:
  // 40000 bytes go as 16384, 16384 and 7232, the last marked final. An empty file still sends one
  // final piece of zero bytes, which ends the response.
  static int http_body(lws* wsi, WsWire& wire) {
    if (!wire.body) {
      wire.want_write = false;
      return 0;
    }
    const size_t n = std::min(WsWire::kWriteChunk, wire.body->size() - wire.body_sent);
    const bool last = wire.body_sent + n == wire.body->size();
    if (write_piece(wsi, std::string_view(*wire.body).substr(wire.body_sent, n),
                    last ? LWS_WRITE_HTTP_FINAL : LWS_WRITE_HTTP) < 0) {
      return -1;
    }
    wire.body_sent += n;
    if (!last) {
      lws_callback_on_writable(wsi);
      return 0;
    }
    wire.body = nullptr;
    // Left set, this would keep POLLOUT in poll_events() and wake the wait again and again on an
    // idle socket.
    wire.want_write = false;
    return lws_http_transaction_completed(wsi) ? -1 : 0;
  }

  // The browser asks for the call: only on the call's path; the caller's address is settled
  // here, from the headers of the upgrade.
  static int upgrade(lws* wsi, WsWire& wire) {
    // A path over 64 bytes reads as empty and so fails the comparison too. A nonzero return
    // refuses the handshake.
    if (header(wsi, WSI_TOKEN_GET_URI, 64) != kCallPath) return 1;
    const WsServer& server = server_of(wsi);
    wire.address = forwarded_address(wire.peer, server.options_.trusted_proxy,
                                     header(wsi, WSI_TOKEN_X_FORWARDED_FOR, 1024));
    return 0;
  }

  static int receive(lws* wsi, WsWire& wire, const char* bytes, size_t length) {
    if (wire.peer_closed) return 0;
    // Adds up over callbacks and fragments, since one message can arrive in many pieces. Exactly
    // 65536 bytes pass; one more closes the connection.
    wire.message += length;
    if (wire.message > WsWire::kMaxMessage) {
      lws_close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, nullptr, 0);
      return -1;
    }
    if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0) wire.message = 0;
    // The inner min keeps the unsigned subtraction from wrapping below zero. With 1048570 bytes
    // held there is room for 6, so of 10 new bytes the first 6 are kept.
    const size_t room = WsWire::kMaxHeld - std::min(WsWire::kMaxHeld, wire.in.size());
    wire.in.append(bytes, std::min(room, length));  // past that, lost, as a modem overruns
    return 0;
  }

  static int ws_output(lws* wsi, WsWire& wire) {
    // The library keeps what the socket did not take of the last frame; nothing more goes to it
    // until that is out, so a caller who stops reading holds the board back here.
    if (lws_partial_buffered(wsi)) {
      lws_callback_on_writable(wsi);
      return 0;
    }
    if (!wire.out.empty()) {
      const size_t n = std::min(WsWire::kWriteChunk, wire.out.size());
      if (write_piece(wsi, std::string_view(wire.out).substr(0, n), LWS_WRITE_BINARY) < 0) {
        return -1;
      }
      wire.out.erase(0, n);
      if (!wire.out.empty()) {
        lws_callback_on_writable(wsi);
        return 0;
      }
    }
    // Reached only with out empty, so a close asked for while output is queued waits until the
    // last chunk has been handed over.
    if (wire.closing) {
      lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
      return -1;
    }
    wire.want_write = false;
    return 0;
  }
};

namespace {

// The library sends plain HTTP events to the first protocol, so one callback sees a connection
// both before and after its upgrade. The per-session size is 0 because the state lives in the
// WsWire; the null entry ends the table.
const lws_protocols kProtocols[] = {
    {"tarnwick-call", &WsServer::Callback::on_event, 0, 4096, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

}  // namespace

std::variant<std::unique_ptr<WsServer>, std::string> WsServer::open(const Options& options,
                                                                    WebPage page) {
  auto listener = TcpListener::open(options.host, options.port);
  if (auto* error = std::get_if<std::string>(&listener)) return "web: " + *error;
  std::unique_ptr<WsServer> server(new WsServer());
  server->options_ = options;
  server->page_ = std::move(page);
  server->listener_ = std::move(std::get<TcpListener>(listener));

  lws_set_log_level(0, nullptr);  // the library's notes are not the sysop's
  lws_context_creation_info info{};
  info.port = CONTEXT_PORT_NO_LISTEN_SERVER;  // the line accepts; the library serves
  info.protocols = kProtocols;
  info.gid = -1;
  info.uid = -1;
  // The callbacks get back to the server through this raw pointer, so the object must stay at one
  // address for as long as the context exists.
  info.user = server.get();
  info.server_string = "Tarnwick BBS";
  info.options = LWS_SERVER_OPTION_DISABLE_IPV6;  // binds nothing itself
  server->context_ = lws_create_context(&info);
  if (!server->context_) return std::string("web: the WebSocket library would not start");
  server->vhost_ = lws_get_vhost_by_name(server->context_, "default");
  if (!server->vhost_) return std::string("web: the WebSocket library made no server");
  return server;
}

// The wires are dropped while the context still exists, because drop() calls into the library. It
// also detaches them, so callbacks run by the context's destruction do not touch them.
WsServer::~WsServer() {
  callers_.clear();
  for (Request& r : requests_)
    r.wire->drop();
  if (context_) lws_context_destroy(context_);
}

// Runs before the new request is added, so the limits hold afterwards. An address with 16 requests
// loses its own oldest; otherwise, at 64 in total, the front one goes, which is the oldest because
// adopt() appends and removals keep the order.
void WsServer::make_room_for(const std::string& peer) {
  const auto of_peer = [&](const Request& r) { return r.wire->peer == peer; };
  const bool peer_full = static_cast<size_t>(std::count_if(requests_.begin(), requests_.end(),
                                                           of_peer)) >= kMaxRequestsPerAddress;
  if (!peer_full && requests_.size() < kMaxRequests) return;
  // The oldest goes: a page loads in a second or two.
  const auto oldest =
      peer_full ? std::find_if(requests_.begin(), requests_.end(), of_peer) : requests_.begin();
  oldest->wire->drop();
  requests_.erase(oldest);
}

void WsServer::adopt(TcpListener::Accepted accepted, int64_t now_ms) {
  make_room_for(accepted.address);
  auto wire = std::make_unique<WsWire>();
  wire->context = context_;
  wire->fd = accepted.fd;
  wire->peer = accepted.address;
  wire->address = accepted.address;
  wire->accepted_ms = now_ms;
  wire->wsi = lws_adopt_socket_vhost(vhost_, accepted.fd);  // closes the socket when it fails
  if (!wire->wsi) return;
  // The library keeps this raw pointer. It stays good when requests_ grows or the wire passes to a
  // WsConnection, because only the unique_ptr moves, not the wire.
  lws_set_opaque_user_data(wire->wsi, wire.get());
  requests_.push_back(Request{std::move(wire), -1});
}

void WsServer::prepare(PollSet& set, int64_t now_ms) {
  for (Request& r : requests_) {
    r.poll_index = static_cast<long>(
        set.add(r.wire->fd, static_cast<short>(POLLIN | r.wire->poll_events(true))));
    // The deadline counts from the accept and is not extended by activity: accepted at 5000 ms
    // with 30 seconds allowed, the wait wakes by 35000.
    set.wake_at(r.wire->accepted_ms + int64_t{options_.request_seconds} * 1000);
  }
  // Input the library read ahead of a request it was still answering waits in its own buffer.
  if (lws_service_adjust_timeout(context_, 1, 0) == 0) set.wake_at(now_ms);
}

bool WsServer::dispatch(const PollSet& set, int64_t now_ms) {
  bool did = false;
  if (lws_service_adjust_timeout(context_, 1, 0) == 0) {
    (void)lws_service(context_, -1);  // serves what it holds; does not wait
    did = true;
  }
  for (Request& r : requests_) {
    // A request adopted since the last prepare() has no place in this set and waits for the next
    // round.
    if (r.poll_index < 0) continue;
    const short revents = set.revents(static_cast<size_t>(r.poll_index));
    r.poll_index = -1;
    if (revents == 0) continue;
    did = true;
    r.wire->service(POLLIN | POLLOUT, revents);
  }
  const int64_t limit_ms = int64_t{options_.request_seconds} * 1000;
  std::erase_if(requests_, [&](Request& r) {
    // A WebSocket that opened is a caller's arrival even if it closed in the same breath: the
    // arrival checks count it (a flood of such cannot pass the per-address limits unseen).
    if (r.wire->upgraded) {
      callers_.push_back(std::make_unique<WsConnection>(std::move(r.wire)));
      return true;
    }
    if (r.wire->ended) return true;
    if (now_ms - r.wire->accepted_ms >= limit_ms) {
      // The library must forget the wire before erase_if destroys it, or a later callback would
      // use freed memory.
      r.wire->drop();
      did = true;
      return true;
    }
    return false;
  });
  return did;
}

std::vector<std::unique_ptr<WsConnection>> WsServer::take_callers() {
  // Leaves callers_ empty, so a connection is handed over once and the line then owns it.
  return std::exchange(callers_, {});
}

}  // namespace tw::platform

#include "platform/modem/ws_wire.h"

#include <libwebsockets.h>
#include <poll.h>

namespace tw::platform {

bool WsWire::holds_output() const {
  return !ended && wsi && lws_partial_buffered(wsi) != 0;
}

short WsWire::poll_events(bool read) const {
  if (ended || !wsi) return 0;
  const bool writing = want_write || holds_output();
  return static_cast<short>((read && in.size() < kMaxHeld ? POLLIN : 0) | (writing ? POLLOUT : 0));
}

void WsWire::service(short events, short revents) {
  if (ended || !wsi || revents == 0) return;
  lws_pollfd pollfd{};
  pollfd.fd = fd;
  pollfd.events = events;
  pollfd.revents = revents;
  // The callbacks run inside; the library may let the connection go (ended is set then).
  (void)lws_service_fd(context, &pollfd);
  if ((revents & POLLIN) == 0 || ended || !wsi) return;
  // What the input asked the library to send (a pong, the answer to a close) it writes when it
  // next may: now, as the socket almost always has room. (This build of the library does not
  // say when it wants to write, only whether it holds unsent bytes.)
  pollfd.revents = POLLOUT;
  (void)lws_service_fd(context, &pollfd);
}

void WsWire::write_now() {
  if (ended || !wsi) return;
  want_write = true;
  lws_callback_on_writable(wsi);
  // The socket almost always has room: the reply goes out before the wait instead of after a
  // wake-up for it. When it has none, the library keeps the rest and the wait watches for room.
  service(POLLIN | POLLOUT, POLLOUT);
}

void WsWire::drop() {
  if (!wsi) return;
  lws* gone = wsi;
  lws_set_opaque_user_data(gone, nullptr);  // the callbacks of its closing find no wire
  wsi = nullptr;
  ended = true;
  lws_set_timeout(gone, PENDING_TIMEOUT_CLOSE_SEND, LWS_TO_KILL_SYNC);
}

}  // namespace tw::platform

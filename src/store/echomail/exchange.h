#pragma once
// The board's echomail rounds on its stores: tossing the packets binkd received into the
// network subs, and scanning the messages posted there out into packets for the uplinks. Both
// post and read through the message store alone, as a caller's post does, and are run by the one
// program that writes the message base while nobody else does (the board, between calls).

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "store/echomail/echo_journal.h"
#include "store/echomail/network_settings.h"
#include "store/echomail/packet.h"
#include "store/system/store_view.h"

namespace tw::platform {
class Clock;
}

namespace tw::store {

struct ExchangeReport {
  int tossed = 0;      // messages stored in subs
  int duplicates = 0;  // messages dropped: their MSGID was seen before
  int unknown = 0;     // messages for echo tags the board does not carry, kept aside
  int forwarded = 0;   // tossed messages passed on to the echo's other uplinks
  int exported = 0;    // messages posted here sent out (once per uplink)
  int bad_packets = 0;
  bool retry = false;            // binkd held a node busy: run the scan again later
  std::vector<std::string> log;  // one line for each thing the sysop should know
};

// What a tossed text goes through before it is stored: the board's filter for uploaded text
// (its control sequences and key redefinitions), a line at a time.
using TextFilter = std::function<std::vector<std::string>(const std::vector<std::string>&)>;

// Sets each sub's network number from the settings: the network's for a sub named there, 0 for
// the others.
void apply_net_numbers(const StoreView& store, const NetworkSettings& settings);

// Checks what a crash left half done (the journal's open batch against the subs).
void settle_journal(const StoreView& store, EchoJournal& journal);

// Every packet in the inbound, oldest name first.
ExchangeReport toss_inbound(const StoreView& store, const NetworkSettings& settings,
                            EchoJournal& journal, const TextFilter& filter,
                            const platform::Clock& clock);

// Every message posted here in a network sub since the last scan.
ExchangeReport scan_out(const StoreView& store, const NetworkSettings& settings,
                        EchoJournal& journal, const platform::Clock& clock);

// The whole round: settle, toss, scan.
ExchangeReport exchange_echomail(const StoreView& store, const NetworkSettings& settings,
                                 const TextFilter& filter, const platform::Clock& clock);

// Writes a packet for each uplink of `out` and queues it for binkd; a node binkd holds busy
// sets `retry`.
void send_packets(const NetworkSettings& settings,
                  const std::map<FtnAddress, std::vector<PackedMessage>>& out,
                  const platform::Clock& clock, ExchangeReport& report);
// Queues a packet written for an uplink; one binkd holds busy is removed and sets `retry`.
void queue_packet(const NetworkSettings& settings, const FtnAddress& uplink,
                  const std::filesystem::path& packet, ExchangeReport& report);
// The header of a packet from this board to an uplink, made now.
[[nodiscard]] PacketHeader header_to(const NetworkSettings& settings, const Uplink& uplink,
                                     const platform::Clock& clock);

// The MSGID this board gives its message of a serial.
[[nodiscard]] std::string own_msgid(const FtnAddress& address, int32_t serial);

}  // namespace tw::store

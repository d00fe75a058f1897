// Posting: the title, the confirmation, the editor or an upload, and storing the message.

#include "msgbase/posting.h"
#include "msgbase/author.h"

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "editor/editor.h"
#include "msgbase/message_upload.h"
#include "msgbase/visit.h"
#include "msgbase/voting.h"
#include "platform/core/runtime_error.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "store/kit/time_helpers.h"
#include "store/messages/message_text.h"
#include "store/messages/vote_block.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/prompts.h"

namespace tw::msgbase {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

// The outcome of confirm. kAskAgain returns to the title question in post_message; kGiveUp ends
// the posting.
enum class What { kMessage, kVotingTopic, kAskAgain, kGiveUp };

std::string title_question(const store::SubRecord& sub) {
  const std::string question = colour(4) + "voting question" + colour(0);
  const std::string name = colour(4) + "message name" + colour(0);
  // The case of both kinds must be tested first, or the test for votes alone would catch it.
  if (sub.takes_votes() && sub.takes_messages())
    return "Enter " + question + " or " + name + ", Q/Quit";
  if (sub.takes_votes()) return "Enter your " + question + ", Q/Quit";
  return "Enter the desired " + name + ", Q/Quit";
}

// The title, or "" when the caller gave up.
std::string ask_title(Visit& visit) {
  board::Board& board = visit.board;
  // Leaving the loop because the call ended gives the same empty title as giving up.
  while (!board.call.ending()) {
    new_line(board);
    print_line(board, title_question(visit.sub().sub()));
    const std::string title = terminal::field_input(board, {.max_length = 60, .keep_case = true});
    // keep_case leaves the letter as typed, so both forms of Q are tested. This comes before the
    // length test, which would refuse a lone Q instead of quitting.
    if (terminal::is_abort(title) || title.empty() || title == "Q" || title == "q") return {};
    if (title.size() < 3) {
      boxed(board, "The name must be at least three characters.", 3);
      continue;
    }
    return title;
  }
  return {};
}

// Decides whether the title becomes a message or a voting topic. A sub that takes one kind gets a
// yes/no question with yes as the default; one that takes both needs the three-way prompt.
What confirm(Visit& visit) {
  board::Board& board = visit.board;
  const store::SubRecord& sub = visit.sub().sub();
  if (sub.takes_votes() && sub.takes_messages()) {
    while (!board.call.ending()) {
      new_line(board);
      print_text(board, colour(2) + "Post this?  \"V\" = Make vote topic: " + colour(7) +
                            "[Y/n/v]" + colour(0) + ": ");
      const std::string key = terminal::get_key(board, terminal::KeyMode::kHot);
      if (key == "N") {
        // The key already shows on the screen, so just the rest of the word is printed; Enter
        // shows no letter and gets the whole Yes.
        print_line(board, "o");
        return What::kAskAgain;
      }
      if (key == "\r" || key == "Y") {
        print_line(board, key == "Y" ? "es" : "Yes");
        return What::kMessage;
      }
      if (key == "V") {
        print_line(board, "ote");
        return What::kVotingTopic;
      }
    }
    return What::kGiveUp;
  }
  if (sub.takes_votes()) {
    const bool yes = terminal::ask_yes_no(board, "Add this voting topic?", terminal::Answer::kYes);
    return yes ? What::kVotingTopic : What::kAskAgain;
  }
  return terminal::ask_yes_no(board, "Post this message?", terminal::Answer::kYes)
             ? What::kMessage
             : What::kAskAgain;
}

// The author's name goes into the text even for an anonymous message; show_message replaces it
// when it prints.
std::string head_for(Visit& visit, std::string_view reply_title) {
  board::Board& board = visit.board;
  return store::message_head(
      store::author_line(board.user.name.trimmed(), board.call.account_number),
      store::DateStamp(board.pc.clock()), reply_title);
}

// The uploaded file as a message: its lines through the splitter and the ANSI-bomb filter.
std::optional<store::NewMessage> uploaded(Visit& visit, const std::string& title, bool anonymous) {
  board::Board& board = visit.board;
  const UploadResult upload = message_upload(board, store::upload_limit(visit.sub().sub()));
  // message_upload leaves a refused file in place, so it is removed here.
  if (!upload.accepted || board.call.ending()) {
    delete_upload(board);
    return std::nullopt;
  }
  // The text starts as the heading and grows by the uploaded lines below. No reply title is passed
  // on, and the last field marks a text over kBlockUploadLimit for a file of its own.
  store::NewMessage m{title, store::kUploadedMessage, anonymous,
                      1,     head_for(visit, ""),     upload.size == UploadSize::kFile};
  print_text(board, "Saving your message .. ");
  try {
    // Each line gets a CR as its end. uploaded_lines deletes the file when it succeeds; when it
    // throws, the catch does so, and the partly built message is dropped.
    for (const std::string& line : uploaded_lines(board))
      m.text += line + '\r';
  } catch (const platform::RuntimeError&) {
    delete_upload(board);
    return std::nullopt;
  }
  return m;
}

// The message typed in the editor (or uploaded instead), or nullopt when nothing came.
std::optional<store::NewMessage> composed(Visit& visit, const std::string& title,
                                          std::string_view reply_title,
                                          std::span<const std::string> quotes) {
  board::Board& board = visit.board;
  const store::SubRecord& sub = visit.sub().sub();
  bool anonymous = false;
  // Asked before the editor opens, and the answer holds for an upload as well.
  if (store::may_post_anonymously(sub, board.user))
    anonymous = terminal::ask_yes_no(board, "Anonymous message?", terminal::Answer::kNo);
  if (board.call.ending()) return std::nullopt;
  const editor::EditResult result =
      editor::edit_document(board, {.title = title,
                                    .label = editor::kLabelMessage,
                                    .max_lines = editor::kMostLines,
                                    .quotes = quotes,
                                    .upload_allowed = sub.max_upload > 0});
  // An ending call drops the text even when the editor returned it as saved.
  if (board.call.ending()) return std::nullopt;
  if (result.outcome == editor::EditOutcome::kUpload) return uploaded(visit, title, anonymous);
  if (result.outcome != editor::EditOutcome::kSaved) return std::nullopt;
  new_line(board);
  return store::NewMessage{title,
                           store::kTypedMessage,
                           anonymous,
                           static_cast<int16_t>(result.lines.size()),
                           store::message_text(head_for(visit, reply_title), result.lines),
                           false};
}

}  // namespace

// Runs the flow in order: rights, title, confirmation, text, storage. Each early way out returns
// nullopt before the message is stored.
std::optional<store::Posted> post_message(Visit& visit, std::string_view reply_title,
                                          std::span<const std::string> quotes) {
  board::Board& board = visit.board;
  if (!store::may_post(visit.sub().sub(), board.user, store::PostFrom::kMenu)) {
    boxed(board, "You can not post here!", 4);
    return std::nullopt;
  }
  std::string title;
  What what = What::kAskAgain;
  // An answer of no brings the title question back. The loop ends with the call too, because
  // ask_title then returns an empty title.
  while (what == What::kAskAgain) {
    title = ask_title(visit);
    if (title.empty()) return std::nullopt;
    what = confirm(visit);
  }
  if (what == What::kGiveUp) return std::nullopt;

  std::optional<store::NewMessage> message;
  if (what == What::kVotingTopic) {
    const std::optional<std::string> block = create_voting_topic(visit, title);
    if (block) {
      // The count field holds the number of categories here, where a typed message has its number
      // of lines. A voting topic is not marked anonymous.
      message =
          store::NewMessage{title,  store::kVotingTopic,
                            false,  static_cast<int16_t>(store::VoteBlock(*block).categories()),
                            *block, false};
    }
  } else {
    message = composed(visit, title, reply_title, quotes);
  }
  // Nothing is written once the call is ending.
  if (!message || board.call.ending()) return std::nullopt;

  const std::optional<store::Posted> posted = visit.sub().post(*message, author_of(board));
  // Nothing is counted or logged unless the sub took the message.
  if (!posted) return std::nullopt;
  print_text(board, "Saved");
  // Stops at 32767 instead of wrapping to a negative count.
  if (board.user.posts < INT16_MAX) ++board.user.posts;
  board.activity.append("\r" + colour(2) + "Posted msg on sub" +
                        store::signed_form(visit.record()) + "!" + colour(0));
  print_line(board, "!");
  return posted;
}

}  // namespace tw::msgbase

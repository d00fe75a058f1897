/*
 * Carries out one key on a Document by calling the matching operation. Typing, a tab, inserting a
 * line and undeleting one hand on the Edit the document returns, so a refusal reaches the caller;
 * moves, deletions and toggles report nothing and count as done. Keys the editor deals with itself
 * come back as nullopt with the document untouched.
 */
#include "editor/key_actions.h"

namespace tw::editor {

std::optional<Edit> apply_key(Document& doc, const EditorInput& input) {
  switch (input.key) {
    case EditorKey::kType:
      return doc.type(input.ch);
    case EditorKey::kColour:
      // The colour key goes in as typed text, so it can be refused like a letter; input.ch is not
      // read.
      return doc.type('|');
    case EditorKey::kTab:
      return doc.tab();
    case EditorKey::kInsertLine:
      return doc.insert_line();
    case EditorKey::kUndeleteLine:
      return doc.undelete_line();
    case EditorKey::kUp:
      doc.up();
      break;
    case EditorKey::kDown:
      doc.down();
      break;
    case EditorKey::kRight:
      doc.right();
      break;
    case EditorKey::kLeft:
      doc.left();
      break;
    case EditorKey::kHome:
      doc.home();
      break;
    case EditorKey::kEnd:
      doc.end();
      break;
    case EditorKey::kWordLeft:
      doc.word_left();
      break;
    case EditorKey::kWordRight:
      doc.word_right();
      break;
    case EditorKey::kPageUp:
      doc.page_up();
      break;
    case EditorKey::kPageDown:
      doc.page_down();
      break;
    case EditorKey::kDeleteChar:
      doc.delete_char();
      break;
    case EditorKey::kBackspace:
      doc.backspace();
      break;
    case EditorKey::kDeleteWord:
      doc.delete_word();
      break;
    case EditorKey::kBlankLine:
      doc.blank_line();
      break;
    case EditorKey::kDeleteLine:
      doc.delete_line();
      break;
    case EditorKey::kCentre:
      doc.centre_line();
      break;
    case EditorKey::kToggleInsert:
      doc.toggle_insert();
      break;
    case EditorKey::kToggleReflow:
      doc.toggle_reflow();
      break;
    case EditorKey::kEnter:
    case EditorKey::kMacro1:
    case EditorKey::kMacro2:
    case EditorKey::kRedraw:
    case EditorKey::kCallEnding:
      return std::nullopt;
  }
  // The cases that break land here, so a move that had nowhere to go still counts as done.
  return Edit::kDone;
}

}  // namespace tw::editor

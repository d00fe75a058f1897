#pragma once
// What a key does to the full-screen document: the cursor keys, typing and the line operations.
// ENTER, the macros, the redraw and the end of the call are the editor's to handle; they leave
// the document alone here.

#include <optional>

#include "editor/document.h"
#include "editor/editor_keys.h"

namespace tw::editor {

// The edit's outcome for a key the document acts on (kNoRoom when it refused it); nothing for
// the keys it leaves to the editor.
[[nodiscard]] std::optional<Edit> apply_key(Document& doc, const EditorInput& input);

}  // namespace tw::editor

// PENDING: placeholder body, replaced by the real implementation.
#include "app/simple_editor.h"

json SimpleEditor::_resolve_theme(const QString &) const { return json::object(); }
json SimpleEditor::theme_colors(std::optional<bool>) const { return json::object(); }
json SimpleEditor::_ensure_theme_complete(const json &r) const { return r; }

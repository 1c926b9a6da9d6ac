#pragma once

#include <variant>

namespace tavrel {

// An intent only names a request; the area that binds it decides what it does.
struct SelectAllIntent
{
};
struct CopyIntent
{
};
struct PasteIntent
{
};
struct UndoIntent
{
};
struct RedoIntent
{
};
struct GroupIntent
{
};
struct UngroupIntent
{
};
struct DeleteIntent
{
};
struct EscapeIntent
{
};
struct DuplicateIntent
{
};
struct NewObjectIntent
{
};
struct NewDocumentIntent
{
};
struct OpenDocumentIntent
{
};
struct SaveDocumentIntent
{
};
struct SaveDocumentAsIntent
{
};

using Intent =
    std::variant<SelectAllIntent, CopyIntent, PasteIntent, UndoIntent, RedoIntent, GroupIntent,
                 UngroupIntent, DeleteIntent, EscapeIntent, DuplicateIntent, NewObjectIntent,
                 NewDocumentIntent, OpenDocumentIntent, SaveDocumentIntent, SaveDocumentAsIntent>;

} // namespace tavrel

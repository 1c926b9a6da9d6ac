#pragma once

#include "app/screens/ShowSetup/setup_page.h"
#include "core/models/media_refs.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace tavrel {

class ActorDetails;
class ActorList;
class FilePanels;

// The file of a media ref in the open show, none when the ref names none. The page gets its
// lookups from its owner: screens never reach the storage themselves.
using FileLookup = std::function<std::optional<std::filesystem::path>(const ImageRef &ref)>;

// The first page of the show setup: the artist list and, while the selection names an artist
// of the show, that artist's details.
class ArtistsSetupPage final : public SetupPage
{
    Q_OBJECT

public:
    // onFocusReturned: gives the focus back to the frame after the name or the photo changed.
    // panels: the open panel the headshot photos are chosen in.
    ArtistsSetupPage(std::function<void()> onFocusReturned, FileLookup headshotFileOf,
                     FileLookup thumbnailFileOf, FilePanels &panels, QWidget *parent = nullptr);
    ~ArtistsSetupPage() override;

    void apply(const ShowSetupViewModel &viewModel) override;

    ActorList *list() const { return m_list; }
    // Null until an artist is selected; hidden while none is.
    ActorDetails *details() const { return m_details; }

private:
    std::function<void()> m_onFocusReturned;
    FileLookup m_headshotFileOf;
    FilePanels &m_panels;
    // The artist callbacks of the last view model, read when the details report.
    std::function<void(const std::string &name)> m_onActorNameChanged;
    std::function<void(const std::filesystem::path &file)> m_onActorHeadshotChanged;
    std::function<void()> m_onClearHeadshot;
    QWidget *m_detailsArea = nullptr;
    ActorList *m_list = nullptr;
    ActorDetails *m_details = nullptr;
};

} // namespace tavrel

#pragma once

#include "slide_editor_fixture.h"

#include "app/screens/editor/open_text_element.h"
#include "app/store/slides/slides_actions.h"

#include <QApplication>

#include <string>

namespace tavrel::testing {

// The editor on the real window with a slide to put text elements on, and the way the user opens
// one for typing: a double click on it.
class OpenTextTest : public SlideEditorTest
{
protected:
    static LayoutElementModel textElement(const std::string &id, QRectF box, std::string text,
                                          TextElementStyle style = {})
    {
        LayoutElementModel element;
        element.uid = ElementRef::fromSingle(id);
        element.xPos = box.x();
        element.yPos = box.y();
        element.width = box.width();
        element.height = box.height();
        TextElementModel content;
        content.text = std::move(text);
        content.style = std::move(style);
        element.child = content;
        return element;
    }

    void addElementToSlide(const LayoutElementModel &element)
    {
        dispatch(AddElement{editorState().selectedSlideId, element});
        ASSERT_TRUE(selectedSlide()->elements.contains(element.uid));
    }

    // Double-clicks the middle of the element and waits until its field holds the focus.
    OpenTextField *openText(const LayoutElementModel &element)
    {
        const QPointF middle(element.xPos + element.width / 2, element.yPos + element.height / 2);
        doubleClick(canvas(), toCanvas(middle));
        if (editorState().openElementId != element.uid)
            return nullptr;
        OpenTextField *field = nullptr;
        const bool focused = eventually([&] {
            field = qobject_cast<OpenTextField *>(QApplication::focusWidget());
            return field != nullptr;
        });
        return focused ? field : nullptr;
    }

    static LayoutElementModel helloWords()
    {
        return textElement("words", QRectF(300, 300, 500, 150), "Hello");
    }
    // Opens the editor on a new slide holding helloWords() and opens that for typing.
    OpenTextField *openHelloWords()
    {
        openEditor();
        addSlide();
        addElementToSlide(helloWords());
        return openText(helloWords());
    }
    std::string storedText(const std::string &id, const std::string &slideId = {}) const
    {
        const SlideModel *slide =
            slideId.empty() ? selectedSlide() : state().slidesState->slides.find(slideId);
        if (!slide)
            return "<no slide>";
        const LayoutElementModel *element = slide->elements.find(ElementRef::fromSingle(id));
        if (!element || !element->child.is<TextElementModel>())
            return "<no text>";
        return element->child.as<TextElementModel>()->text;
    }
};

} // namespace tavrel::testing

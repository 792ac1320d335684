/*
 * Writes tag values into an ID3v2 tag, replacing the frames that a new value concerns and leaving
 * the rest. Plain text frames follow a table, while comments, ReplayGain values and pictures can
 * occur several times under one frame ID and are matched by description or type. addFrame appends
 * without replacing, so old frames are removed before new ones are added. The tag owns a frame
 * once it has been added.
 */
#include "TagWriters.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

using namespace TagLib;

namespace
{

struct TextFrame {
    Field field;
    const char *id;
};

const TextFrame kTextFrames[] = {
    {Field::Title, "TIT2"},           {Field::Artist, "TPE1"},    {Field::Album, "TALB"},
    {Field::Genre, "TCON"},           {Field::Date, "TDRC"},      {Field::AlbumArtist, "TPE2"},
    {Field::Composer, "TCOM"},        {Field::NameSort, "TSOT"},  {Field::ArtistSort, "TSOP"},
    {Field::AlbumArtistSort, "TSO2"}, {Field::AlbumSort, "TSOA"}, {Field::Tool, "TSSE"},
};

const Field kReplayGain[] = {Field::AlbumGain, Field::AlbumPeak, Field::TrackGain,
                             Field::TrackPeak};

void setText(ID3v2::Tag *tag, const ByteVector &id, const std::string &text)
{
    // An empty value returns before the removal, so the existing frame survives.
    if (text.empty())
        return;
    tag->removeFrames(id);
    auto *frame = new ID3v2::TextIdentificationFrame(id, String::UTF8);
    frame->setText(ToTagString(text));
    tag->addFrame(frame);
}

void setUserText(ID3v2::Tag *tag, const String &description, const std::string &text)
{
    // A tag may hold several frames with the same description; each pass removes one, until find
    // returns null.
    while (ID3v2::UserTextIdentificationFrame *old =
               ID3v2::UserTextIdentificationFrame::find(tag, description))
        tag->removeFrame(old);
    tag->addFrame(new ID3v2::UserTextIdentificationFrame(description, StringList(ToTagString(text)),
                                                         String::UTF8));
}

// The comment without description; other comment frames (players' own) stay.
void setComment(ID3v2::Tag *tag, const std::string &text)
{
    // Iterates over a copy of the list, because removeFrame changes the tag's own list during the
    // loop.
    for (ID3v2::Frame *frame : ID3v2::FrameList(tag->frameList("COMM"))) {
        auto *comment = dynamic_cast<ID3v2::CommentsFrame *>(frame);
        // Language plays no part in the match: a comment without description is removed whatever
        // its language. Frames that are not a CommentsFrame fail the cast and stay.
        if (comment && comment->description().isEmpty())
            tag->removeFrame(comment);
    }
    auto *frame = new ID3v2::CommentsFrame(String::UTF8);
    frame->setLanguage("eng");
    frame->setText(ToTagString(text));
    tag->addFrame(frame);
}

// The new front cover replaces the old ones and goes first, so that readers
// that take the first picture take it; other pictures follow in their order.
void setCover(ID3v2::Tag *tag, const TagValues &values)
{
    std::vector<ID3v2::Frame *> others;
    for (ID3v2::Frame *frame : ID3v2::FrameList(tag->frameList("APIC"))) {
        auto *picture = dynamic_cast<ID3v2::AttachedPictureFrame *>(frame);
        const bool front = picture && picture->type() == ID3v2::AttachedPictureFrame::FrontCover;
        // The second argument decides whether the frame is deleted. Old front covers are freed;
        // the others are only detached, so their pointers stay valid for adding them again below.
        tag->removeFrame(frame, front);
        if (!front)
            others.push_back(frame);
    }
    auto *frame = new ID3v2::AttachedPictureFrame;
    frame->setTextEncoding(String::UTF8);
    frame->setType(ID3v2::AttachedPictureFrame::FrontCover);
    frame->setMimeType(CoverMimeType(values));
    frame->setPicture(ToByteVector(values.cover));
    tag->addFrame(frame);
    // Added after the new cover to fix the order: back, old front, artist becomes new front, back,
    // artist.
    for (ID3v2::Frame *other : others)
        tag->addFrame(other);
}

} // namespace

void FillId3v2(ID3v2::Tag *tag, const TagValues &values)
{
    for (const TextFrame &frame : kTextFrames)
        setText(tag, frame.id, values.text(frame.field));
    setText(tag, "TRCK", values.trackPair());
    setText(tag, "TPOS", values.discPair());
    if (values.has(Field::Comment))
        setComment(tag, values.text(Field::Comment));
    for (Field field : kReplayGain) {
        // setUserText does not check for empty text itself, so the field's presence is tested
        // here.
        if (values.has(field))
            setUserText(tag, String(ToolTagFile::KeyName(field), String::UTF8), values.text(field));
    }
    if (!values.cover.empty())
        setCover(tag, values);
}

#pragma once

struct OutputContext;

// Writes the body of a design section between its frame's opening tags (a
// table row left open) and closing tags: the section image in a narrow cell of
// its own (left or right) or centred above the text, and the visible
// paragraphs, each a one-cell table with its font, colours, style and
// alignment, their text linked and escaped for HTML. The last cell it opens is
// left for the frame to close. During an output run it also copies the image
// into the output images folder.
void WriteDesignContent(OutputContext &ctx, int slot);

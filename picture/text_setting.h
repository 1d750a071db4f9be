#pragma once

#include <cairo.h>

#include <string>

// Texts set with cairo in the pictures' face: their measured width, drawn
// aligned on a baseline, made smaller or cut short to fit a width.

void setFont(cairo_t* cr, cairo_font_face_t* font, double size);

// The width text takes in the font set on cr: how far it advances.
double textWidth(cairo_t* cr, const std::string& text);

enum Align { kAlignLeft, kAlignCentre, kAlignRight };

// Draws text with its baseline at y, starting, centred or ending at x as
// align says; returns its width.
double drawText(cairo_t* cr, const std::string& text, double x, double y, Align align = kAlignLeft);

// The size, at most size, at which text in font is no wider than room.
double sizeToFit(cairo_t* cr, cairo_font_face_t* font, const std::string& text, double size, double room);

// text, or as much of it as fits room in the font set on cr followed by
// "…", cut between UTF-8 characters.
std::string cutToFit(cairo_t* cr, const std::string& text, double room);

#ifndef BX_ROW_ORDER_H
#define BX_ROW_ORDER_H

#include <cstdint>
#include <vector>
#include <wx/string.h>

#include "Library/Object/bxLargeBuffer.h"

class bxObjectWithProperties;

// Ordering the rows of a list by the property under one column heading:
// properties compare with Compare, texts by the natural text order, and a
// row without the property compares equal to every other.

// Sorts rows stably, ascending or descending, and returns for every new
// place the row that was there before (so that row states can follow
// their objects).
bxLargeVector<uint32_t> bxSortRows(std::vector<bxObjectWithProperties*>& rows, const wxString& heading,
                                 bool ascending);

// Where object goes into rows sorted that way: after the rows that sort
// equal to it, as a stable sort would put it.
size_t bxSortedPlace(const std::vector<bxObjectWithProperties*>& rows, bxObjectWithProperties* object,
                     const wxString& heading, bool ascending);

#endif

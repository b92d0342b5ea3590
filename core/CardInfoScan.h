#pragma once
// Card summaries for card lists, read straight from the bytes of card XML: listing a department
// must not build a whole document per card to find six short texts.
#include "core/uCardInfo.h"

#include <QByteArrayView>

// Sets info's summary texts (name, company, depart, email, mobile, tel) to what
// Tdm_com::ParseCardInfo finds in the same text (as UTF-8), and returns true. Returns false,
// leaving info as it was, for text outside the plain shape card XML is written in (attributes,
// comments, character references, CR or bytes that are not UTF-8 in the texts it reads, anything
// not well-formed...): the full parser then reads that text.
bool ScanCardInfo(QByteArrayView utf8, tagCARDINFO &info);

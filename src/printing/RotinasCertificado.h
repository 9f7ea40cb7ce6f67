#pragma once
// The layout routines of the plants' transit guides and sanitary certificates, by the name the
// configuration gives them ("imprime_guia_transito", "imprime_certificado_inspecao"). A routine
// prints the document through the print form's printer, its product query, its controls and fields
// and its totals blocks; the form opens the printer before and closes it after.
//
// The names form a fixed table of the library, looked up by the trimmed name as written: no routine
// is ever looked up among exported symbols. The library ships no plant routine of its own.
#include <QString>
#include <functional>

namespace kavro::printing {

class TF_Rel_Nota_Avulsa_Certificado_Inspecao;

using RotinaCertificado = std::function<void(TF_Rel_Nota_Avulsa_Certificado_Inspecao& form)>;

// Registers a routine under a name (an empty routine removes the name).
void registraRotinaCertificado(const QString& nome, RotinaCertificado rotina);
// The routine of a name; empty for an empty or unknown name.
RotinaCertificado rotinaCertificado(const QString& nome);

} // namespace kavro::printing

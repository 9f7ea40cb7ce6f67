#pragma once
// The advance-title picker's rules over the import's advance list (Q_Titulo_Adiantamento): the sum
// of the ticked rows' open values, the "Ordem Compra" column and the copy of the ticked advances into
// the titles table, their keys kept under key 1 of the IN list so that the list leaves them out.
#include "platform/db/Query.h"

#include <vector>

namespace kavro::xmlimport {

class MotorImportacaoXml;

class SeletorAdiantamentos {
public:
    explicit SeletorAdiantamentos(MotorImportacaoXml& motor);

    // The document total the opener gives.
    double rVALOR_TOTAL = 0;
    // The ticked rows of the list.
    std::vector<db::Bookmark> selecionados;
    // The list took the focus back after a refusal.
    bool focaGrade = false;

    db::Query& lista();
    double somaValorAbertoSelecionado();
    // Whether any row names a purchase order (the "Ordem Compra" column is shown).
    bool mostraOrdemCompra();
    // "Adiciona no Vencimento": the checks, the copy and the list read again.
    void btnAdicionaVencimentoClick();

private:
    bool selecionado(const db::Bookmark& b) const;
    bool jaCopiado(double sequencialTitulo);

    MotorImportacaoXml& motor_;
};

} // namespace kavro::xmlimport

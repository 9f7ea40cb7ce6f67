#pragma once
// The CFOP picker of the invoice editor's taxes tab: which natures of operation the search offers and
// whether a typed CFOP suits the states of the company and the counterpart. Plain decisions; the
// editor reads its controls, asks, and shows the answer.
#include "platform/db/Database.h"

#include <QString>
#include <optional>

namespace kavro::inbound {

// "Processar" is enabled for a CFOP text that is neither empty nor "0".
bool processarHabilitadoCfop(const QString& texto);

// The nature type (TIPO_NATUREZA) a CFOP must have for the states: "DE" within the state, "EI" with a
// foreign counterpart ("EX"), "FE" from another state.
QString tipoNaturezaExigido(const QString& ufEmpresa, const QString& ufContraparte);

// The search of the natures of entry (OPERACAO "E") by name, columns "Descrição" and "Código"; a
// freight invoice lists every one, any other only those of the type the states ask (parameter
// TIPO_NATUREZA: see vinculaPesquisaCfop).
QString sqlPesquisaCfop(bool notaFrete);

// The invoice as the check reads it.
struct EntradaCfop {
    int ehFrete = 0;               // EH_FRETE: 1 a freight invoice
    QString ufEmpresa;
    QString ufContraparte;         // "EX" for a foreign counterpart
    double codigoPais = 0;         // the configuration's CODIGO_PAIS_EMPRESA (5860: no state checks)
};
// The nature read by code.
struct NaturezaCfop {
    QString tipoNatureza;
    QString nome;
};
// The nature of the CFOP (SELECT of TIPO_NATUREZA and NOME by code); none when it is not registered.
std::optional<NaturezaCfop> leNaturezaCfop(const db::Database& db, double cfop);

// A refusal of the exit: the error text; `ativaAbaImpostos` when the taxes tab is made active before
// the CFOP takes the focus.
struct RecusaCfop {
    QString mensagem;
    bool ativaAbaImpostos = false;
    bool operator==(const RecusaCfop&) const = default;
};
// The texts of the three refusals, each caller's own.
struct TextosRecusaCfop {
    QString dentroEstado;
    QString exportacaoImportacao;
    QString foraEstado;
};
// The invoice editor's ("esta" in each).
const TextosRecusaCfop& textosRecusaCfopNota();
// The check of Edit1Exit for a found nature: a freight invoice and country 5860 accept any; else, in
// order, the same state needs "DE", a foreign counterpart "EI", another state "FE".
std::optional<RecusaCfop> verificaNaturezaCfop(const EntradaCfop& nota, const NaturezaCfop& natureza,
                                               const TextosRecusaCfop& textos = textosRecusaCfopNota());
// The message of a code that is not registered.
QString mensagemCfopInexistente();

} // namespace kavro::inbound

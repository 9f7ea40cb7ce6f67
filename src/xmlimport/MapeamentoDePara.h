#pragma once
// The DE_PARA mapping of an import (buscaDeParaCategoria): every supplier item of the bound document
// becomes one line of the item table, with the supplier's codes (DE) and the plant's (PARA) taken from
// the category's DE_PARA tables, the automatic entry-tax rules or, for a CT-e, the category's CT-e
// parameters. The lines are built apart and written to the item table only when every item is done:
// a mapping that fails leaves the table empty and old_Categoria at 0, so the next exit maps again.
#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>
#include <pugixml.hpp>
#include <utility>
#include <vector>

namespace kavro::xmlimport {

class MotorImportacaoXml;
struct DocumentoXml;
struct ItemDocumento;

// One line as the mapping assigns it: the item table's fields in the order of assignment (the grid's
// rules on the material and the codes run as each one is written).
struct LinhaMapeada {
    std::vector<std::pair<QString, QVariant>> valores;
    bool permiteAlterarAliquotas = false;   // default PIS/COFINS rates were applied
    QString ordemCompra;                    // the item's order (xPed), for the order table
    void define(const QString& campo, const QVariant& valor);
    QVariant valor(const QString& campo) const;
    double numero(const QString& campo) const;
};

// The IPI DE key: the code without ".", left-padded with "0" to three characters; "049" when empty.
QString chaveIpiDe(const QString& cstIpi);

class MapeamentoDePara {
public:
    explicit MapeamentoDePara(MotorImportacaoXml& motor) : motor_(motor) {}

    // The mapping; nothing when the category edit holds no positive number.
    void buscaDeParaCategoria();
    // The lines of a document under the category, without touching the item table.
    std::vector<LinhaMapeada> mapeiaDocumento(const DocumentoXml& documento);
    // The lines into the item table, in order, with the grid's rules; a rule's refusal empties it.
    void escreveLinhas(const std::vector<LinhaMapeada>& linhas);

private:
    struct ParaPisCofins {
        QString para;
        double aliqPis = 0;
        double aliqCofins = 0;
    };
    LinhaMapeada mapeiaItemNFe(const ItemDocumento& item);
    // One CT-e line: its description (matched to the category's CT-e parameters) and value.
    struct PrestacaoCTe {
        QString descricao;
        QString valor;
        const char* elementoXml;
    };
    LinhaMapeada mapeiaCTe(const DocumentoXml& documento, const PrestacaoCTe& prestacao, int idItem);
    std::vector<pugi::xml_node> componentesPrestacao(const DocumentoXml& documento) const;
    std::optional<QString> deParaCfop(const QString& cfop);
    std::optional<QString> deParaIcms(const QString& cst);
    std::optional<QString> deParaIpi(const QString& chave);
    std::optional<ParaPisCofins> deParaPisCofins(const QString& cst);
    void regraIcms(LinhaMapeada& l, bool extrasSt);
    void regraIpi(LinhaMapeada& l);
    void regraPisCofins(LinhaMapeada& l);
    QString textoFaltaRegra(const char* imposto, const LinhaMapeada& l) const;
    // A missing rule: its text raised, or shown in a warning box with a silent stop.
    [[noreturn]] void faltaRegra(const QString& texto) const;
    int categoria() const;
    int enquadramento() const;
    QString enquadramentoDescricao() const;
    QString dataEntradaTexto() const;

    MotorImportacaoXml& motor_;
    // One look-up per DE code and mapping: the tables do not change while it runs.
    QHash<QString, std::optional<QString>> cacheCfop_, cacheIcms_, cacheIpi_;
    QHash<QString, std::optional<ParaPisCofins>> cachePisCofins_;
    // The same for the entry-tax rules: one look-up per tax and key of the rule in a mapping.
    QHash<QString, std::vector<QVariant>> cacheRegras_;
    QString item_;   // the item being mapped, for the conversion message
};

} // namespace kavro::xmlimport

#pragma once
// The searches and look-ups of the related-documents dialog, page by page: the SELECT of each search
// (its column aliases are the captions; every value from the invoice or an edit is a named parameter
// bound by its vincula routine) and what each exit reads. The checks of a whole row on save stay in
// DocumentosRelacionados.
#include <QDate>
#include <QString>
#include <QVariant>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

// ---------------------------------------------------------------- inbound invoice ("NE")

// The clients and suppliers that have inbound invoices: "Razão Social", "CNPJ", "Código".
QString sqlPesquisaParteNE();
// The name of the client or supplier with that CNPJ (the first found), empty when none.
QString nomeParteNE(const QString& cnpj);

// The inbound invoices of clients and suppliers that may be related to the invoice `sequencialNota`:
// neither cancelled nor refused, not itself, not related to it yet; with `comCnpj` only those of the
// party :CGC. Columns "Número Documento", "Série", "Espécie", "Fornecedor/Cliente", "Sequencial",
// "Data".
QString sqlPesquisaNotaEntradaNE(bool comCnpj);
void vinculaPesquisaNotaEntradaNE(db::Query& q, double sequencialNota, const QString& cnpj);
// Q_BuscaNota: the key of the invoice numbered `numero` of the party with that CNPJ among those the
// search offers; Null when none (a blank CNPJ finds none).
QVariant buscaNotaEntradaNE(const QString& cnpj, const QVariant& numero, double sequencialNota);

struct NotaEntradaReferenciada {
    bool achou = false;
    QString cnpj, parte, especie, serie, chaveAcesso;
    QVariant numero;
    QDate dataEntrada;
};
// The inbound invoice with that key, from clients or suppliers, with its NF-e access key.
NotaEntradaReferenciada leNotaEntradaNE(const QVariant& chave);

// ---------------------------------------------------------------- outbound invoice ("NS")

// The loads of supplier S: carried by a carrier of S's entity, or with an outbound invoice to a
// client of S's entity (or to the client coded S when no supplier shares that client's entity);
// newest first. "Romaneio", "Data", "Placa / U.F."; parameter :CODIGO_FORNECEDOR.
QString sqlPesquisaRomaneioNS();
// Whether the load is one of those.
bool romaneioDoFornecedorNS(double fornecedor, double romaneio);
inline const QString kMsgRomaneioNaoPertenceNS =
    QStringLiteral("O Romaneio informado não foi transportado pela transportadora informada na nota \r"
                   "ou não possue nenhum nota saída para o fornecedor informado na nota! Por Favor verifique!");

// The outbound invoices the invoice may refer to, neither cancelled nor denied nor related to it yet:
// with `comRomaneio` those of the load :SEQUENCIAL_ROMANEIO or of a load under it; otherwise those
// whose load a carrier of S's entity carried and those whose supplier, else client, is S. Columns
// "Número Documento", "Cliente", "Romaneio", "Série", "Espécie", "Sequencial".
QString sqlPesquisaNotaSaidaNS(bool comRomaneio);
void vinculaPesquisaNotaSaidaNS(db::Query& q, double sequencialNota, double fornecedor, const QVariant& romaneio);

struct NotaSaidaReferenciada {
    bool achou = false;
    QVariant chave, numero, romaneio;
    QString parte, serie, especie, chaveAcesso;
};
// Among what the search offers (the same restrictions), the invoice with the key `chave`, or when
// `chave` is Null the first numbered `numero`.
NotaSaidaReferenciada leNotaSaidaNS(double sequencialNota, double fornecedor, const QVariant& romaneio, const QVariant& chave,
                                    const QVariant& numero);

// ---------------------------------------------------------------- cattle receipt ("RG")

// Every supplier, with the row 0 "<Todos>" first: "Código", "Razão Social", "Fantasia".
QString sqlPesquisaFornecedorRG();
// The producer invoices of cattle purchases with a receipt and freight type 'C' not yet referenced by
// the invoice; with `comRecebimento` only those of the receipt :ID_RECEBIMENTO_GADO. The supplier
// :CODIGO_FORNECEDOR 0 takes every producer, another only its entity's. "Código", "Número", "Data",
// "Espécie", newest first.
QString sqlPesquisaProdutorRG(bool comRecebimento);
void vinculaPesquisaProdutorRG(db::Query& q, double sequencialNota, double fornecedor, const QVariant& recebimento);

struct NotaProdutorRG {
    bool achou = false;
    QVariant numero, serie, recebimento;
    QDate emissao;
    double valorTotal = 0;
    double valorFrete = 0;
};
// The producer invoice with its order's receipt (outer join).
NotaProdutorRG leNotaProdutorRG(const QVariant& id);

// The receipts with freight type 'C': with `comProdutor` only the one of the order of producer invoice
// :ID_NOTA_FISCAL_PRODUTOR, else those whose order has a producer invoice. "Código", "Data Emissão",
// "Valor".
QString sqlPesquisaRecebimentoRG(bool comProdutor);

// ---------------------------------------------------------------- producer invoice typed ("NP")

// Q_modeloDocumentoFiscal: modelo_documento_fiscal, descricao_documento_fiscal.
QString sqlModelosDocumentoFiscalNP();
// The species a model sets ("NFe" for 5, "NF" for 6, "GTA" for 7, "NFP" otherwise) and whether it
// takes an access key (only 5).
QString especieModeloNP(int modelo);
inline bool chaveEditavelModeloNP(int modelo) { return modelo == 5; }

// The farmers (entities of type 5): "Entidade", "Nome", "CPF/CNPJ".
QString sqlPesquisaPecuaristaNP();
struct PecuaristaNP {
    bool achou = false;
    QString nome;
    QVariant idEntidade;
};
PecuaristaNP lePecuaristaNP(const QVariant& codigoEntidade);
inline const QString kMsgPecuaristaInvalidoNP = QStringLiteral("O Código selecionado não é um pecuarista válido! ");
inline const QString kMsgSemPropriedadeNP = QStringLiteral("Não existe Propriedade Rural cadastrada para o Pecuarista! ");

struct PropriedadeNP {
    bool achou = false;
    QVariant id;
    QString descricao;
};
// The entity's first rural property.
PropriedadeNP primeiraPropriedadeNP(const QVariant& idEntidade);
// The rural properties of entity :ID_ENTIDADE: "Propriedade Rural", "Inscrição Produtor", "Cep",
// "CNPJ", "Endereço", "Telefone".
QString sqlPesquisaPropriedadeNP();
// The property's description when it belongs to that entity, else Null.
QVariant descricaoPropriedadeNP(const QVariant& id, const QVariant& idEntidade);

// ---------------------------------------------------------------- CT-e ("CT")

// The invoice's party entity: its supplier's when the supplier code is above 0, else its client's
// when that code is above 0, else 0.
double entidadeParteCT(const QVariant& codigoFornecedor, const QVariant& codigoCliente);
// The authorised CT-es (situation 'A') in which entity :ID_ENTIDADE is issuer, sender, recipient,
// payer or dispatcher and that no other inbound invoice than :SEQUENCIAL_NOTA_ENTRADA refers to.
// "CTE", "Número Documento", "Série", "Espécie", "Fornecedor/Cliente", "Data Emissão", "Chave Acesso".
QString sqlPesquisaCteCT();
void vinculaPesquisaCteCT(db::Query& q, double sequencialNota, double entidade);

struct CteReferenciado {
    bool achou = false;
    QString parte, serie, especie, chaveAcesso;
    QVariant numero;
    QDate emissao;
};
// The CT-e with that id among those the search offers.
CteReferenciado leCteCT(const QVariant& id, double sequencialNota, double entidade);

} // namespace kavro::inbound

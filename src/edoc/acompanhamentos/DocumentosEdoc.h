#pragma once
// The papers of invoiced outbound invoices printed by the manager's "Documentos" button (the duplicata
// by the installation's layout, the bank slips through the slip form, the return voucher, the list of
// pending receipt stubs and the pallet voucher), the "Certificados" button's walk, and the undo of
// invoicing of the marked load-list rows. The form reads its controls and calls these.
#include "banking/boletos/IImpressaoBoleto.h"
#include "platform/db/Query.h"
#include "platform/report/Document.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kavro::edoc {

class IAcompanhamentosEdoc;

// --- Documents

// The duplicata print routine of a named layout: the duplicata SQL chosen for the selection and the
// company; the IN-list keys 7, 8 and 9 hold the notes.
using RotinaDuplicata = void (*)(const QString& sqlImpressaoDuplicata, double codigoEmpresa);
// The routine of a layout name (upper case) among the routines of this library; nullptr when there is none.
RotinaDuplicata rotinaDuplicata(const QString& layout);
// The names that ask for a routine ("EX_EDOC_IMPRESSAO_DUPLICATA_TRAVOLINDE", …).
bool layoutDuplicataComRotina(const QString& layout);

// The duplicata SQL of the notes under key 8 by the line of business, the romaneio's distribution,
// its marchant orders and the marchant check of its orders' representatives.
enum class SqlDuplicata { Padrao, MetodoC, SemTitulo, Marchant };
SqlDuplicata escolheSqlDuplicata(const QString& ramoAtividade, double marchant, const QString& distribuir, int representantesMarchant);
QString textoSqlDuplicata(SqlDuplicata tipo);

// No receivable title of the outbound invoices under key 9 is open.
bool titulosBaixados();

struct ContextoDocumentosEdoc {
    QWidget* dono = nullptr;
    std::function<db::Query*()> selecionarNFe;             // rebuilds the selection (key 1)
    IAcompanhamentosEdoc* acompanhamentos = nullptr;       // the slips' homologation check
    std::function<void(report::Document documento, bool naImpressora)> saida;   // each preview
    std::function<banking::boletos::GerenciadorBoleto()> gerenciadorBoleto;     // the manager as its slip form asks it
    // The service manager's rule of returns: an NF-e of origem "DE" goes under key 7 only when its
    // company's DEVOLUCAO_ENTRADA_BOLETO is 1, and then a first financial row "DE" marks the slip form's
    // NotaDevolucao.
    bool devolucaoPeloParametro = false;
};

class DocumentosEdoc {
public:
    explicit DocumentosEdoc(ContextoDocumentosEdoc contexto) : c_(std::move(contexto)) {}

    // Steps of the button on the NF-e and load-list tabs: the duplicata, the slips and the side
    // documents of the selected NF-e. The duplicata SQL chosen is left in sqlImpressaoDuplicata.
    void documentosFinanceiros();
    QString sqlImpressaoDuplicata;

private:
    void imprimeDuplicata(double empresa);
    void visualiza(const std::optional<report::Document>& documento);
    ContextoDocumentosEdoc c_;
};

// The side reports; none when their query has no row.
std::optional<report::Document> documentoVoucher(double id_nota_fiscal);
// The invoices of the customers of the load lists under key 14 whose stub is missing after the
// company's days (its IMPRIME_CANHOTO_PENDENTE_FAT 1).
std::optional<report::Document> documentoCanhotosPendentes(double codigo_empresa);
// The pallet voucher of the NF-e in four copies.
std::optional<report::Document> documentoValePallet(double id_nota_fiscal);
// The pallet voucher of the selection's current NF-e into the output, when it has one; errors ignored.
void visualizaValePallet(db::Query& selecao, const std::function<void(report::Document, bool)>& saida);

// --- Undo invoicing

// What one marked load-list row says of its order (the current row of Q_Romaneio).
struct LinhaDesfazerFaturamento {
    double sequencial_romaneio = 0;
    double sequencial_pedido = 0;
    double sequencial_nota_saida = 0;
    QString reentrega;                 // "Sim" / "Não"
    int exigir_chave_adiquirente_roman = 0;
    QVariant data_fechamento_remessa;
    double nota_remessa_referenciada = 0;
};
LinhaDesfazerFaturamento linhaDesfazerFaturamento(const db::Query& romaneio);

// Q_VerificaControle: the retained-ICMS-ST control rows of one outbound invoice.
std::unique_ptr<db::Query> verificaControleIcmsSt(double sequencial_nota_saida);

// The two questions before the walk; the silent abort on a No.
void confirmaDesfazerFaturamento(int qtdeReentrega, int reentregasSelecionadas);

// One row as one unit: the consignment check, the package, the ICMS-ST release and the deletion of the
// control rows (not for a re-delivery), then the reclassification post, then the commit. A failure
// rolls the row back; the post runs only once the row's database work is done, and a refused post
// rolls it back.
// verificaRemessaFechada: the check of a closed consignment remittance (the native manager's; the
// service manager has none).
void desfazerFaturamentoLinha(const LinhaDesfazerFaturamento& linha,
                              const std::function<void(const QString& id, const QString& operacao)>& postaReclassificacao,
                              bool verificaRemessaFechada = true);

} // namespace kavro::edoc

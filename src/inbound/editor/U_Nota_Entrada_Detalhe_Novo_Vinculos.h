#pragma once
// The editor's links: purchase, cattle and fuelling orders, invoice expenses, related documents and
// attachments, with the searches and the opener their handlers use (tests replace them). Their
// handlers: U_Nota_Entrada_Detalhe_Novo_Vinculos.cpp, _Documentos.cpp, _Anexos.cpp.
#include "platform/db/Query.h"

#include <QString>
#include <QVariant>
#include <functional>

class QGroupBox;
class QToolButton;
class QWidget;

namespace kavro::framework {
class TDBGrid;
class TDBCheckBox;
class TDBLookupComboBox;
} // namespace kavro::framework

namespace kavro::inbound {

class INota_entrada_Detalhe_Documento_Referenciados_Novo;

struct ControlesVinculosNotaDetalhe {
    // cattle and purchase orders (right header)
    QGroupBox* groupOrdemCompraAnimais = nullptr;
    framework::TDBGrid* view_OrdCompAnimais = nullptr;
    QToolButton* btnAdicionaOc = nullptr;
    QToolButton* btnExcluiOc = nullptr;
    QGroupBox* GroupBox1 = nullptr;                 // "Ordem Compra"
    framework::TDBGrid* view_OC = nullptr;
    QToolButton* b_add_ordem = nullptr;
    QToolButton* b_exclui_ordem = nullptr;
    QGroupBox* gbOrdemAbastecimento = nullptr;
    framework::TDBGrid* view_OrdemAbastecimento = nullptr;

    // invoices, related documents, attachments
    framework::TDBGrid* grd_NotaEntradaInvoice = nullptr;
    QWidget* Panel22 = nullptr;                     // related-document buttons
    QToolButton* b_AdicionaDocumento = nullptr;
    QToolButton* b_ModificaDocumento = nullptr;
    QToolButton* b_ExcluiDocumento = nullptr;
    framework::TDBLookupComboBox* dbcomboTipo = nullptr;
    framework::TDBCheckBox* checkRateioManual = nullptr; // "Rateio Manual"
    framework::TDBGrid* view_DocRelacionados = nullptr;
    QWidget* Panel26 = nullptr;                     // attachment buttons
    QToolButton* B_AdicionaAnexos = nullptr;
    QToolButton* B_ModificaAnexos = nullptr;
    QToolButton* B_ExcluiAnexos = nullptr;
    framework::TDBGrid* view_Anexos = nullptr;
    // fuelling orders and invoices
    QToolButton* btnAdicionaOrdemAbastecimento = nullptr;
    QToolButton* btnExcluiOrdemAbastecimento = nullptr;
    QToolButton* SpeedButton4 = nullptr;            // invoices: "Adiciona registro "
    QToolButton* SpeedButton6 = nullptr;            // invoices: "Exclui registro "
    QToolButton* btnPesquisaInvoice = nullptr;      // the "Número Invoice" search (F3)
    // The search dialog the link operations open (the library's TF_PesquisaGlobal5; tests replace it):
    // the value of the chosen row's column, Null when none was chosen.
    std::function<QVariant(const QString& sql, int coluna, const std::function<void(db::Query&)>& vincula)> pesquisaVinculos;
    // The desktop's opener of an attachment's copy (core::abreArquivo; tests replace it).
    std::function<bool(const QString& caminho)> abridorAnexos;
    // The related-documents dialog while an add or change runs.
    INota_entrada_Detalhe_Documento_Referenciados_Novo* dialogoDocumentos = nullptr;
};

} // namespace kavro::inbound

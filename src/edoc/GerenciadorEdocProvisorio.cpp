/*
 * Shows a modal window with one fiscal document's data and hands back its record. gerenciarNFe
 * creates the form, has it load the invoice and returns the record once the window is closed;
 * mostra serves the other kinds of document with just the company and the identifier. Each call
 * uses a new form, so only the company code and the identifier last between calls.
 */
#include "edoc/GerenciadorEdocProvisorio.h"

#include "dbpackages/KAVRO_NFE.h"
#include "platform/ui/EventGuard.h"
#include "platform/db/Query.h"

#include "ui_GerenciadorEdocProvisorio.h"

#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace kavro::edoc {

TF_GerenciadorEdocProvisorio::TF_GerenciadorEdocProvisorio(QWidget* parent)
    : FramedForm(framework::FrameGeneration::Second, parent), ui_(std::make_unique<Ui::TF_GerenciadorEdocProvisorio>())
{
    setObjectName(QStringLiteral("F_eDoc"));
    setWindowTitle(QStringLiteral("Gerenciador e-Doc"));
    setBorderStyle(framework::FormBorder::Single);
    setCentredOnScreen(true);
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // The labels exist only after setupUi, so the public pointers are taken below it; they refer
    // to widgets owned by the form.
    ui_->setupUi(clientArea());
    lblEmpresa = ui_->lblEmpresa;
    lblDocumento = ui_->lblDocumento;
    lblChaveAcesso = ui_->lblChaveAcesso;
    lblSituacao = ui_->lblSituacao;
    lblIdentificador = ui_->lblIdentificador;
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { close(); });
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
TF_GerenciadorEdocProvisorio::~TF_GerenciadorEdocProvisorio() = default;

// Fills the labels and returns the record. For an unknown invoice the record carries just the id,
// and its situation stays empty.
TNFe TF_GerenciadorEdocProvisorio::carregaNFe(double codigoEmpresa, int idNotaFiscal, const QString& identificador)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT N.ID_NOTA_FISCAL, N.CHAVE_ACESSO, N.SITUACAO, N.ESPECIE, N.SERIE, N.NUMERO_DOCUMENTO"
            << "  FROM KAVRO_NFE.NOTA_FISCAL N"
            << " WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL";
    q.paramByName("ID_NOTA_FISCAL").setAsFloat(idNotaFiscal);
    q.open();

    TNFe nfe;
    nfe.id_nota = idNotaFiscal;
    // Converted to an integer first: QString::number on a double keeps six significant digits and
    // would show 1234567 as "1.23457e+06".
    lblEmpresa->setText(QString::number(qlonglong(codigoEmpresa)));
    lblIdentificador->setText(identificador);
    if (q.isEmpty()) {
        lblDocumento->setText(QStringLiteral("Documento %1 não encontrado").arg(idNotaFiscal));
        lblChaveAcesso->clear();
        lblSituacao->clear();
        return nfe;
    }
    nfe.situacao = q.fieldByName("SITUACAO").asString();
    nfe.descricao_situacao =
        db::convert::toString(dbpackages::KAVRO_NFE::DESCRICAO_SITUACAO(nfe.situacao, QStringLiteral("NF"))).left(100);
    // Species, number and series, for example "NF 123/1".
    lblDocumento->setText(QStringLiteral("%1 %2/%3").arg(q.fieldByName("ESPECIE").asString(),
                                                         q.fieldByName("NUMERO_DOCUMENTO").displayText(),
                                                         q.fieldByName("SERIE").asString()));
    lblChaveAcesso->setText(q.fieldByName("CHAVE_ACESSO").asString());
    lblSituacao->setText(nfe.situacao.isEmpty() ? QString() : nfe.situacao + QStringLiteral(" - ") + nfe.descricao_situacao);
    return nfe;
}

TNFe GerenciadorEdocProvisorio::gerenciarNFe(int id_nota_fiscal)
{
    framework::FormPtr<TF_GerenciadorEdocProvisorio> form = framework::makeOwnedForm<TF_GerenciadorEdocProvisorio>();
    // The record is read before the window opens, so it reflects the invoice at that moment, not
    // at closing.
    const TNFe nfe = form->carregaNFe(codigoEmpresa_, id_nota_fiscal, identificador_);
    form->ShowModal();
    return nfe;
}

// The document, key and situation labels keep the text they have in the form's design.
void GerenciadorEdocProvisorio::mostra()
{
    framework::FormPtr<TF_GerenciadorEdocProvisorio> form = framework::makeOwnedForm<TF_GerenciadorEdocProvisorio>();
    form->lblEmpresa->setText(QString::number(qlonglong(codigoEmpresa_)));
    form->lblIdentificador->setText(identificador_);
    form->ShowModal();
}

} // namespace kavro::edoc

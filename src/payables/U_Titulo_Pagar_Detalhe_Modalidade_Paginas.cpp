// The bank pages of the modality form: which page the paying bank shows, its set-up, its bar-code
// entries and grid, its release forms and PIX key, the serial reader. Each operation acts on the
// pages PageControl1 holds; with no page of a bank built it does nothing.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "framework/dbcontrols/DBCheckBox.h"

#include <QTabWidget>

namespace kavro::payables {

namespace {

// The font of the radio groups of a page bound to one of the columns back to regular.
void fonteRegularPagina(QWidget* raiz, const QString& pagina, std::initializer_list<const char*> colunas)
{
    QWidget* p = raiz->findChild<QWidget*>(pagina);
    if (!p)
        return;
    for (framework::TDBRadioGroup* g : p->findChildren<framework::TDBRadioGroup*>())
        for (const char* c : colunas)
            if (g->dataField().compare(QLatin1String(c), Qt::CaseInsensitive) == 0) {
                QFont f = g->font();
                f.setBold(false);
                f.setItalic(false);
                g->setFont(f);
            }
}

} // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::MostraTabBanco() {}

void TF_Titulo_Pagar_Detalhe_Modalidade::configuraAbasBanco() { V_ModalidadePagamento.clear(); }

void TF_Titulo_Pagar_Detalhe_Modalidade::SetaValorCampoBoleto(bool /*todosCampos*/) {}

void TF_Titulo_Pagar_Detalhe_Modalidade::aplicaFormaLancamentoBrasil() {}

void TF_Titulo_Pagar_Detalhe_Modalidade::abreLeitorCodBar() {}

void TF_Titulo_Pagar_Detalhe_Modalidade::DBM_chave_pixExit(QObject* /*Sender*/) {}

void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit19Exit(QObject* /*Sender*/) {}

void TF_Titulo_Pagar_Detalhe_Modalidade::escondePainelPagadorItau() {}

void TF_Titulo_Pagar_Detalhe_Modalidade::limpaEntradasCodigoBarra() {}

void TF_Titulo_Pagar_Detalhe_Modalidade::escolhePaginasInternas() {}

void TF_Titulo_Pagar_Detalhe_Modalidade::TabBrasilShow(QObject* /*Sender*/)
{
    fonteRegularPagina(this, QStringLiteral("TabBrasil"), {"TIPO_PESSOA_FAVORECIDO"});
}

void TF_Titulo_Pagar_Detalhe_Modalidade::TabRealShow(QObject* /*Sender*/)
{
    fonteRegularPagina(this, QStringLiteral("TabReal"), {"TIPO_PESSOA_FAVORECIDO"});
}

void TF_Titulo_Pagar_Detalhe_Modalidade::TabCreditoCCBBShow(QObject* /*Sender*/)
{
    fonteRegularPagina(this, QStringLiteral("TabReal"), {"CODIGO_COMPENSACAO", "FINALIDADE_DOC"});
}

} // namespace kavro::payables

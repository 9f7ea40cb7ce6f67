// The stand-ins of the sub-dialogs: made without any invoice, with their captions and the controls the
// invoice editor reaches; the attachment's file.
#include "core/CoreDbTest.h"
#include "framework/FormFactory.h"
#include "framework/dbcontrols/DBCheckBox.h"
#include "inbound/standins/ISubDialogs.h"
#include "inbound/standins/SubDialogsProvisorios.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

template <class I>
std::unique_ptr<I> cria()
{
    registraSubDialogosProvisorios();
    return framework::FormFactory<I>::create();
}

struct Esperado {
    QString classe, titulo;
    QStringList controles;
};

template <class I>
void confere(const Esperado& e)
{
    SCOPED_TRACE(e.classe.toStdString());
    const auto f = cria<I>();
    EXPECT_EQ(f->form().objectName(), e.classe);
    EXPECT_EQ(f->form().windowTitle(), e.titulo);
    for (const QString& c : e.controles)
        EXPECT_NE(f->form().template findChild<QWidget*>(c), nullptr) << c.toStdString();
}

TEST(SubDialogStandIns, MadeWithoutAnInvoiceWithCaptionsAndTheControlsTheEditorReaches)
{
    contextoEditorNota() = {};
    confere<INota_Entrada_Detalhe_Outra_Tributacao_Novo>(
        {"TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo", "Detalhes Imposto", {"DBEdit4", "DBEdit1", "PanelCodigoRetencao"}});
    confere<INota_Entrada_Detalhe_Anexos_Novo>({"TF_Nota_Entrada_Detalhe_Anexos_Novo", "Detalhes Anexos", {"edtArquivo", "edtDescricao"}});
    confere<INota_Entrada_Detalhe_OC_Novo>(
        {"TF_Nota_Entrada_Detalhe_OC_Novo", "Notas de Entrada vinculadas ao Item da Ordem de Compra", {"DBText3"}});
    confere<INota_entrada_Detalhe_Documento_Referenciados_Novo>(
        {"TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo", "Detalhes Documentos Relacionados",
         {"pc_Notas", "TabNFP", "ts_nota_saida", "ts_nota_entrada", "TabNP", "ts_cte"}});
}

// A cached dataset of our own standing for one of the editor's lists.
struct Lista {
    explicit Lista(const QStringList& numeros, const QStringList& textos = {})
    {
        for (const QString& c : numeros)
            q.addField(c, db::FieldType::Float);
        for (const QString& c : textos)
            q.addField(c, db::FieldType::String, 4000);
        q.open();
    }
    db::MemDataset q;
};

// The edit protocol reads the user's rights from the database.
class SubDialogStandInsDb : public kavro::test::CoreDbTest {};

TEST_P(SubDialogStandInsDb, AttachmentFileGoesToArquivoAnexadoAndItsNameToTheRow)
{
    ui::ScopedScriptedDialogs dialogos;
    const auto anexos = cria<INota_Entrada_Detalhe_Anexos_Novo>();
    Lista linhas({}, {QStringLiteral("NOME_ARQUIVO"), QStringLiteral("DESCRICAO")});
    anexos->arquivoAnexado = QStringLiteral("resto de outra vez");
    dialogos.answerFile(QStringLiteral("/home/fiscal/notas/boleto março.pdf"));
    dialogos.answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Anexos_Novo"), [&](QDialog& d) {
        EXPECT_TRUE(anexos->arquivoAnexado.isEmpty()) << "cleared at show";
        d.findChild<QToolButton*>(QStringLiteral("btnArquivo"))->click();
        EXPECT_EQ(linhas.q.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString(), QStringLiteral("boleto março.pdf"));
        return int(QDialog::Rejected);
    });
    anexos->NovoRegistro(linhas.q);
    EXPECT_EQ(anexos->arquivoAnexado, QStringLiteral("/home/fiscal/notas/boleto março.pdf"));
    ASSERT_EQ(dialogos.fileRequests().size(), 1u);
    EXPECT_EQ(dialogos.fileRequests()[0].filter, QStringLiteral("*.*|*.*"));
}

// A stored related document opens on the page of its type; accented types as the database gives them.
TEST_P(SubDialogStandInsDb, StoredRelatedDocumentOpensOnThePageOfItsType)
{
    ui::ScopedScriptedDialogs dialogos;
    contextoEditorNota() = {};
    const auto docs = cria<INota_entrada_Detalhe_Documento_Referenciados_Novo>();
    const struct {
        const char* tipo;
        const char* pagina;
    } casos[] = {
        {"Saída", "ts_nota_saida"},
        {"CT-e", "ts_cte"},
        {"Recebimento", "TabNFP"},
        {"Nota Fiscal Produtor", "TabNFP"},
        {"Entrada", "ts_nota_entrada"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        Lista linhas({}, {QStringLiteral("TIPO"), QStringLiteral("NUMERO_DOCUMENTO")});
        linhas.q.append();
        linhas.q.fieldByName(QStringLiteral("TIPO")).setValue(QString::fromUtf8(c.tipo));
        linhas.q.post();
        QStringList visiveis;
        dialogos.answerDialog(QStringLiteral("TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo"), [&](QDialog& d) {
            auto* paginas = d.findChild<QTabWidget*>(QStringLiteral("pc_Notas"));
            for (int i = 0; i < paginas->count(); ++i)
                if (paginas->isTabVisible(i))
                    visiveis << paginas->widget(i)->objectName();
            return int(QDialog::Rejected);
        });
        docs->AlteraRegistro(linhas.q);
        EXPECT_EQ(visiveis, QStringList{QString::fromLatin1(c.pagina)});
    }
}

KAVRO_DB_TEST_SUITE(SubDialogStandInsDb);

} // namespace

/*
 * Runs the service manager's NF-e form against a fake service and a test database, so that a test
 * can press the form's buttons and look at every side touched. SetUp prepares the fake and the
 * settings before it creates the manager, and TearDown takes them down in the opposite order. A
 * test first puts an authorised NF-e into both the database and the fake, then shows it on the
 * form and acts on it. The outcome is read from the form's coloured log, the invoice's columns,
 * the recorded package calls and the recorded Supplier Pay ids.
 */
#pragma once
// What the tests of the service manager's documents start from: the manager of company 1 on the face
// of the service's document roads (FakeEdocServiceDocumentosNFe), the follow-ups' Supplier Pay point
// recorded, NF-e held authorised by the service, the NF-e tab on one NF-e, the progress log by colour.
#include "MundoFiscal.h"
#include "FakeEdocServiceDocumentosNFe.h"
#include "GerenciadorNativoTeste.h"
#include "GerenciadorServicoTeste.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "dbpackages/PKG_NOTA_FISCAL.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "edoc/gerenciador/dialogos/U_eDocCancelamento.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {

using edoc::TF_eDoc;

class DocumentosServicoDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        // The lambda supplies the follow-ups for a form. They write into the fixture's
        // supplierPay_, so the recorded ids can still be read when the follow-up object is gone.
        preparaGerenciadorServicoTeste(db(), face_, QStringLiteral("11222333000181"),
                                       QStringLiteral("Segredo#Documentos7"), [this](TF_eDoc&) {
                                           auto a = std::make_unique<Acompanhamentos>();
                                           a->pontos = &supplierPay_;
                                           return a;
                                       });
        MundoFiscal::fusoHorario(db());
        edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, 1);
        // The cast makes sure the prepared settings really produced the service's manager; with
        // another kind the pointer is null and the assertion stops the setup.
        gerenciador_.reset(dynamic_cast<edoc::GerenciadorEdocServico*>(g.release()));
        ASSERT_NE(gerenciador_, nullptr);
        // Starts the record of package calls from empty, so that chamadasPacote() counts this
        // test's calls only.
        dbpackages::PKG_NOTA_FISCAL::limpaChamadasCancelamento(db());
    }
    void TearDown() override
    {
        // the PDFs the service's roads downloaded into the private temporary folder
        const QDir temporaria(buscarPastaTemporaria());
        for (const QString& arquivo : temporaria.entryList({QStringLiteral("*.pdf")}, QDir::Files))
            QFile::remove(temporaria.filePath(arquivo));
        // The manager goes while the setup it was created on still stands. After a skipped SetUp
        // the pointer is null and this does nothing.
        gerenciador_.reset();
        limpaGerenciadorServicoTeste();
        CoreDbTest::TearDown();
    }
    struct Acompanhamentos : edoc::IAcompanhamentosEdoc {
        std::vector<int>* pontos = nullptr;
        void cancelarFaturamentoSupplierPay(double id) override { pontos->push_back(int(id)); }
    };
    TF_eDoc& form() { return *gerenciador_->form(); }
    // Builds a 44-digit key: the fixed 26 digits, the id in 8, a 1, and the id again in 9. For id
    // 7 the tail is 00000007, 1, 000000007. The last digit is simply the id's, not a calculated
    // check digit, and an id of more than 8 digits would make the key too long.
    static QString chaveDe(int id)
    {
        return QStringLiteral("23261211222333000181550010%1%2%3").arg(id, 8, 10, QLatin1Char('0')).arg(1).arg(id, 9, 10, QLatin1Char('0'));
    }
    // NF-e `id` of company 1 in A, held authorised by the service.
    void nfeAutorizada(int id, int entidade = 1001)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, MODELO_DOCUMENTO, ESPECIE, SERIE,"
                   " NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, ID_ENTIDADE_DEST, NOME_DEST, CHAVE_ACESSO, ORIGEM, VALOR_TOTAL,"
                   " NUMERO_PROTOCOLO, USUARIO_CRIACAO, DATA_CRIACAO)"
                   " VALUES (:id, 1, 1, '55', 'NFE', '1', :id, 'A', 1, :entidade, 'Cliente Exemplo', :chave, 'F', 100, '135260000000001', 'JOAO',"
                   " :criacao)";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("entidade").setAsInteger(entidade);
        q.paramByName("chave").setAsString(chaveDe(id));
        // Each id gets its own creation time, in id order: id 7 is created at 08:00:07.
        q.paramByName("criacao").setAsDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(id));
        q.execSql();
        // The fake must know the same key as the row, or the service would not hold the invoice
        // that the form shows.
        face_.registraAutorizada(chaveDe(id), QString::number(id));
    }
    QString coluna(int id, const char* nome) { return colunaNFeTeste(db(), id, nome); }
    TF_eDoc& naAbaNFe(int id)
    {
        TF_eDoc& f = form();
        // Leaves the NF-e tab as the one to work on by hiding the other document tabs.
        for (QWidget* aba : {f.TabSheetCTe, f.TabSheetViagem, f.TabSheetMDFe, f.TabSheetNFSe, f.TabSheetRomaneio})
            f.PageControl1->setTabVisible(f.PageControl1->indexOf(aba), false);
        f.PageControl1->setCurrentWidget(f.TabSheetNFe);
        // The query is closed before its parameter changes and then reopened, so that the form
        // stands on this invoice; the form's parameters are set only once the row is loaded.
        f.Q_NFe->close();
        f.Q_NFe->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id);
        f.Q_NFe->open();
        f.setarParametrosEDoc(QVariant());
        return f;
    }
    // "Cancela" answered "Sim" with the dialog confirmed on `justificativa`.
    QStringList cancela(int id, const QString& justificativa = QStringLiteral("Nota emitida com valor errado"))
    {
        TF_eDoc& f = naAbaNFe(id);
        f.limparLog();
        // The answers must be in place before the click, because the dialogs open while click() is
        // still running. The log is cleared beforehand so that linhas() shows this cancellation
        // only.
        ui::ScopedScriptedDialogs dialogs;
        dialogs.answer(ui::Button::Yes);
        dialogs.answerDialog<edoc::TF_eDocCancelamento>([justificativa](edoc::TF_eDocCancelamento& d) {
            d.MemoJustificativaCancelamento->setPlainText(justificativa);
            d.B_Sair->click();
            return 0;
        });
        f.btnCancela->click();
        return dialogs.texts();
    }
    // A line counts by the colour of its first fragment, so one with several colours is judged by
    // how it starts; empty lines are left out.
    QStringList linhas(const QColor& cor)
    {
        QStringList r;
        const QTextDocument* d = form().RichProgresso->document();
        for (QTextBlock b = d->begin(); b.isValid(); b = b.next()) {
            if (b.text().isEmpty())
                continue;
            const QTextBlock::iterator it = b.begin();
            if (!it.atEnd() && it.fragment().charFormat().foreground().color() == cor)
                r << b.text();
        }
        return r;
    }
    int chamadasPacote() { return int(dbpackages::PKG_NOTA_FISCAL::chamadasCancelamento(db()).size()); }

    // Members are destroyed in reverse order, so supplierPay_ would go before the manager; the
    // reset in TearDown drops the manager while all of them still exist.
    ScopedSettings settings_;
    FakeEdocServiceDocumentosNFe face_;
    std::unique_ptr<edoc::GerenciadorEdocServico> gerenciador_;
    std::vector<int> supplierPay_;
};

} // namespace kavro::test

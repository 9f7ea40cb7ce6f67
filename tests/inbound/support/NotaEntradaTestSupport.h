#pragma once
// A small world of the workspace tests: companies 1 and 2 granted to the session user ANA and
// company 3 that is not; suppliers (one with a rural property in another state), clients, entities,
// categories, document models and the parameters the browse form reads. Invoices are added by each
// test with insereNota.
#include "TestDatabase.h"

#include "framework/widgets/FramedForm.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <memory>

namespace kavro::inbound {
class TF_Nota_Entrada_Detalhe_Novo;
class TF_Nota_Entrada_Novo;
}

namespace kavro::test {

struct Nota {
    int empresa = 1;
    int numero = 1;
    QString serie = QStringLiteral("1");
    QString situacao = QStringLiteral("A");
    QString origem = QStringLiteral("M");
    int fornecedor = 101;    // 0: none
    int cliente = 0;         // 0: none
    int categoria = 1;
    int diasEntrada = 1;     // entry date: today minus these days
    QString chave{};         // access key
    int importada = 0;
    QVariant idNotaFiscal{}; // KAVRO_NFE.NOTA_FISCAL
    bool baixaDivergencia = false;
    int propriedade = 0;     // rural property
    int boletim = 0;         // occurrence report
    bool comItem = false;    // one item of goods 100.00 and the header's products 100.00, as closing asks
};

class NotaEntradaDbTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Whether the action ended with the silent abort of a refusal.
    static bool aborta(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const Abort&) {
            return true;
        }
        return false;
    }

    // Inserts an invoice; answers its key.
    int insereNota(const Nota& n);
    // An NF-e row: issued by the plant (emitente 0) or received (1).
    int insereNotaFiscal(int empresa, const QString& situacao, const QVariant& formaEmissao, int emitente,
                         const QString& usuario = QStringLiteral("ANA"),
                         const QDateTime& criacao = QDateTime(QDate(2026, 3, 4), QTime(9, 47, 12)));
    void insereEvento(const QString& chave, const QString& evento);

    // The browse form created (FormCreate run); freed by the test's end. The form's part of the
    // fixture (support/forms) is linked by the tests of the workspace and the editor only.
    inbound::TF_Nota_Entrada_Novo& form();
    // The form created and shown (FormShow run as the window shows).
    inbound::TF_Nota_Entrada_Novo& formMostrado();
    void liberaForm() { form_.reset(); }

    // Opens the list with every situation, no period, the company given (0: all permitted).
    void abreTudo(inbound::TF_Nota_Entrada_Novo& f, int empresa = 0);
    // The keys of the list's rows, ascending.
    static QList<int> chaves(db::Query& lista);
    // Row of the list with the key (the list stays on it).
    static bool posiciona(db::Query& lista, int chave);

    static QDate hoje();
    // Opens the editor on the invoice through the browse form's Alter and runs `acao` while it shows.
    void naTela(int chave, const std::function<void(inbound::TF_Nota_Entrada_Detalhe_Novo&)>& acao);
    std::unique_ptr<ui::ScopedScriptedDialogs> dialogs;

private:
    framework::FormPtr<framework::FramedForm> form_;
};

} // namespace kavro::test

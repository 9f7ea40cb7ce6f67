/*
 * Copies the ticked advances of the engine's list into the titles table as due dates of the
 * invoice. The ticks are bookmarks into that list, so they are dropped whenever the list is read
 * again here. The opener sets rVALOR_TOTAL and selecionados before btnAdicionaVencimentoClick,
 * which checks the values, appends a title for each ticked row not yet copied, records its key in
 * the IN list and reads the list again.
 */
#include "xmlimport/AdiantamentosImportacao.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <algorithm>

namespace kavro::xmlimport {

SeletorAdiantamentos::SeletorAdiantamentos(MotorImportacaoXml& motor) : motor_(motor) {}

db::Query& SeletorAdiantamentos::lista() { return motor_.Q_Titulo_Adiantamento; }

bool SeletorAdiantamentos::selecionado(const db::Bookmark& b) const
{
    return std::find(selecionados.begin(), selecionados.end(), b) != selecionados.end();
}

double SeletorAdiantamentos::somaValorAbertoSelecionado()
{
    db::Query& a = lista();
    // The sum moves the list's cursor, so the row at hand is remembered and restored, provided its
    // bookmark is still valid.
    const db::Bookmark volta = a.bookmark();
    double soma = 0;
    for (const db::Bookmark& b : selecionados) {
        if (!a.bookmarkValid(b))
            continue;
        a.gotoBookmark(b);
        soma += a.fieldByName(QStringLiteral("VALOR_ABERTO")).asFloat();
    }
    if (a.bookmarkValid(volta))
        a.gotoBookmark(volta);
    return soma;
}

bool SeletorAdiantamentos::mostraOrdemCompra()
{
    db::Query& a = lista();
    bool mostra = false;
    // An order made of blanks alone does not count. The walk leaves the list on its first row and
    // not on the one it started from.
    for (a.first(); !a.eof(); a.next())
        mostra = mostra || !a.fieldByName(QStringLiteral("OC")).asString().trimmed().isEmpty();
    a.first();
    return mostra;
}

bool SeletorAdiantamentos::jaCopiado(double sequencialTitulo)
{
    db::Query& t = motor_.tabelas.RxMTitulos;
    // A titles table that is not open counts as holding no copy.
    return t.active() && !t.lookup(QStringLiteral("SequencialTitulo"), sequencialTitulo, QStringLiteral("SequencialTitulo")).isNull();
}

void SeletorAdiantamentos::btnAdicionaVencimentoClick()
{
    focaGrade = false;
    db::Query& a = lista();
    if (selecionados.empty()) {
        ui::dialogs().error(QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Titulo(s) !"));
        focaGrade = true;
        return;
    }
    // Several titles must fit the total together: with a total of 300, 200 and 150 are refused,
    // while 200 and 100 pass. A single title skips this check because its value is capped when
    // copied, so an open value of 500 is entered as 300.
    if (selecionados.size() > 1) {
        const double soma = somaValorAbertoSelecionado();
        // Zero against zero would pass the comparison below, so it is refused here.
        if (soma == 0 && rVALOR_TOTAL == 0) {
            ui::dialogs().warning(QStringLiteral("Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!"));
            focaGrade = true;
            return;
        }
        if (soma > rVALOR_TOTAL) {
            ui::dialogs().warning(QStringLiteral("Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior ao valor "
                                                 "total da nota!"));
            focaGrade = true;
            return;
        }
    }
    core::limpaClausulaIn(1);
    db::Query& t = motor_.tabelas.RxMTitulos;
    const auto campo = [&a](const char* nome) -> db::Field& { return a.fieldByName(QLatin1String(nome)); };
    for (a.first(); !a.eof(); a.next()) {
        if (!selecionado(a.bookmark()))
            continue;
        const double sequencial = campo("SEQUENCIAL_TITULO_PAGAR").asFloat();
        if (jaCopiado(sequencial))
            continue;
        // An advance without a settlement date stops the copy. Titles posted earlier in the loop
        // stay in the table, which is why the list is read again before leaving.
        if (campo("DATA_BAIXA").isNull()) {
            ui::dialogs().error(QStringLiteral("O adiantamento não está liquidado! Efetue a liquidação deste título (") + campo("NUMERO_TITULO").asString()
                                + QStringLiteral(") para poder inclui-lo nos Vencimentos desta Nota!"));
            motor_.leTitulosAdiantamento();
            selecionados.clear();
            return;
        }
        const double aberto = campo("VALOR_ABERTO").asFloat();
        t.append();
        t.fieldByName(QStringLiteral("Valor")).setAsFloat(aberto > rVALOR_TOTAL ? rVALOR_TOTAL : aberto);
        t.fieldByName(QStringLiteral("NumeroDuplicata")).setAsString(campo("NUMERO_TITULO").asString());
        t.fieldByName(QStringLiteral("DataVencimento")).setValue(campo("DATA_VENCIMENTO").value());
        t.fieldByName(QStringLiteral("Fornecedor")).setAsFloat(campo("CODIGO_FORNECEDOR").asFloat());
        t.fieldByName(QStringLiteral("RazaoSocial")).setAsString(campo("RAZAO_SOCIAL_FORNECEDOR").asString());
        t.fieldByName(QStringLiteral("Sequencial")).setAsInteger(int(sequencial));
        t.fieldByName(QStringLiteral("Aprovado")).setAsInteger(campo("SITUACAO_APROVACAO").asInteger());
        t.fieldByName(QStringLiteral("SequencialTitulo")).setAsFloat(sequencial);
        t.fieldByName(QStringLiteral("Adiantamento")).setAsInteger(1);
        t.post();
        core::insereClausulaIn(1, sequencial);
    }
    motor_.leTitulosAdiantamento();
    selecionados.clear();
}

} // namespace kavro::xmlimport

#pragma once
// The instalment generator without its dialog: copies of the current payable title with new
// numbers, due dates and values, each with a copy of its cost distribution. Each new title and its
// shares are one unit of work (a savepoint inside a caller's transaction), so a failing copy leaves
// no title without shares; the titles made before a refusal or a failure stay.
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace kavro::payables {

// A title number split into prefix, instalment and suffix ("1234-1/3": "1234", "1", "3"). A number
// without "-" or "/" is the prefix, with instalment 1.
struct NumeroParcela {
    QString prefixo;
    QString parcela;
    QString sufixo;
};
NumeroParcela divideNumeroTitulo(const QString& numero);
// prefix "-" instalment, then "/" suffix when there is one.
QString montaNumeroParcela(const NumeroParcela& n, int parcela);

// Oracle's ADD_MONTHS: the same day, or the month's last day when the day does not exist there or
// the date is its month's last day.
QDate somaMeses(const QDate& data, int meses);

// The cost rows copied for a new title of `total`: the source's values as they are, the last row
// taking the difference to the cent; when it would fall to 0 or below, every row prorated to the
// total (each rounded to the cent, the last taking the rest).
std::vector<double> valoresCopiaCusto(const std::vector<double>& origem, double total);
// Copies the source title's cost rows (in key order) to the new title for its value, unless the new
// title has rows already; keys from KAVRO_FIN.SQ_CUSTO_TITULO_PAGAR.
void copiaCustoTitulo(double novoTitulo, double tituloOrigem, double total);

// "Parcelas": the number of instalments; empty is refused ("Digite a quantidade de parcelas !"), a
// text that is not a whole number with the conversion error.
int quantidadeParcelas(const QString& texto);

enum class PrazoParcelas { DataFixa = 0, DiaFixo = 1, ProjecaoDias = 2 };

struct EntradaParcelas {
    double titulo = 0;               // the current title, already saved
    int parcelas = 1;                // "Parcelas"
    bool contrato = false;           // contract registration
    double valorContrato = 0;
    PrazoParcelas prazo = PrazoParcelas::ProjecaoDias;
    QDate base;                      // "Data Fixa"
    int intervalo = 30;              // "Projeção Dias"
    bool previsao = false;           // "Previsão": forecast titles of origin "P"
    QVariant empresaLocal;           // the forecast's "Local"
    QDate emissao;                   // the forecast's "Emissão"
    // The detail form's Verifica_Rateio, run before each title (a refusal stops the generation).
    std::function<void()> verificaRateio;
    // The copy of the cost rows; copiaCustoTitulo when unset.
    std::function<void(double, double, double)> copiaCusto;
};

struct SaidaParcelas {
    double v_new_sequencial = 0;     // the last title created, 0 when none or the last failed
    QString v_numero_titulo;         // its number
    int criados = 0;
    QString valorParcela;            // the last value shown, "##,###,##0.00"
    bool concluida = false;          // every title made and the success message shown
};

// The generation from the value step on (steps 4 to 7): refusals are messages and end the run with
// the titles made so far (`saida` tells them); a database error passes with v_new_sequencial 0.
void geraParcelas(const EntradaParcelas& e, SaidaParcelas& saida);

} // namespace kavro::payables

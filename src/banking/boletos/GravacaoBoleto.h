#pragma once
// The writes of the slip generation run: the title's nosso número, the stored slip with its texts,
// and whether a title already has one. Each runs in the caller's unit of work; the run makes the
// number, the stored row and the title's digitable line of one title one unit, so a failure gives
// the number back with the rest.
#include <QString>
#include <QStringList>

namespace kavro::banking::boletos {

// Whether KAVRO_FIN.TITULO_RECEBER_BOLETO holds a slip of the title.
bool existeBoletoGerado(double SequencialTitulo);

// Draws the title's nosso número (KAVRO_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO) as a unit of its
// own (a savepoint inside the caller's open transaction, never ending it) and answers the title's
// NUMERO_TITULO_BANCO as text. A failure undoes the draw and passes on.
QString gerarNossoNumero(double SequencialTitulo);

// A rendered slip and the texts stored with it.
struct BoletoGravacao {
    QString Caminho;              // the PDF
    QString Origem;
    QStringList Mensagem;         // the instruction text printed on the slip, a line each
    QString LocalPagamento;
    QStringList Linhas;           // the eight instruction lines
    QString LinhaDigitavel;
    QString Justificativa;
    double Valor = 0;
    double SequencialTitulo = 0;
};

// Stores the slip: on the credit-bureau item when idSerasaPefinItem is not 0, else as a new row of
// KAVRO_FIN.TITULO_RECEBER_BOLETO with the title's LINHA_DIGITAVEL_BOLETO. Always True; a file
// that cannot be read or a database error raises.
bool gravarBoleto(const BoletoGravacao& boleto, double idSerasaPefinItem);

} // namespace kavro::banking::boletos

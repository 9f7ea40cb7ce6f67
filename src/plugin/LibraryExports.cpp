// The plug-in's C entry points. Each runs the library's load stage on first use.
#include "plugin/Library.h"

#define KAVRO_EXPORT extern "C" __attribute__((visibility("default")))

KAVRO_EXPORT void DBSync(void* /*reserved*/, const char* connectionName, void* /*reserved2*/)
{
    kavro::plugin::DBSync(QString::fromUtf8(connectionName ? connectionName : ""));
}

KAVRO_EXPORT void Ex_F_Nota_Entrada_Novo(void* /*reserved*/, bool modal)
{
    kavro::plugin::Ex_F_Nota_Entrada_Novo(modal);
}

KAVRO_EXPORT void LibExit()
{
    kavro::plugin::LibExit();
}

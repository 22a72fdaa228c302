#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "platform/GitLibrary.h"

// The templates the library's history holds and its folder no longer does: each with the commit that
// deleted it (who, when, why), to be brought back from the version just before.
namespace store {

struct DeletedTemplate {
    QString path;      // inside the library, as it was
    QString deletedIn; // the commit that deleted it; its first parent holds the last text
    QDateTime date;
    QString author;
    QString message;
};

struct DeletedTemplates : platform::GitOutcome {
    QList<DeletedTemplate> templates; // newest deletion first, one per path
};

DeletedTemplates deletedTemplates(platform::GitLibrary& git);

} // namespace store

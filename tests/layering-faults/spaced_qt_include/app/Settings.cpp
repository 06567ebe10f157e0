#  include <QString>

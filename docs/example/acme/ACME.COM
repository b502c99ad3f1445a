º´	Í!´LÍ!ACME is installed.
$
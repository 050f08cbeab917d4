-- Tamo's results server: sets up the schema "tamo" in the database psql is connected to, or brings it up to
-- date. Run by the database's owner (or a superuser), from this folder or by its path:
--
--     psql "host=SERVER dbname=tamo user=postgres" -v ON_ERROR_STOP=1 -f init.sql
--
-- Each numbered step below runs once, in order, in a transaction of its own, and is listed in
-- tamo.migration when done; running this file again applies only the steps a database lacks.
\set ON_ERROR_STOP on
CREATE SCHEMA IF NOT EXISTS tamo;
CREATE TABLE IF NOT EXISTS tamo.migration(
    version integer PRIMARY KEY,
    applied_at timestamptz NOT NULL DEFAULT now()
);

SELECT NOT EXISTS (SELECT FROM tamo.migration WHERE version = 1) AS tamo_step \gset
\if :tamo_step
\ir 001-answers.sql
\endif

SELECT NOT EXISTS (SELECT FROM tamo.migration WHERE version = 2) AS tamo_step \gset
\if :tamo_step
\ir 002-pupils.sql
\endif

SELECT NOT EXISTS (SELECT FROM tamo.migration WHERE version = 3) AS tamo_step \gset
\if :tamo_step
\ir 003-live.sql
\endif

SELECT NOT EXISTS (SELECT FROM tamo.migration WHERE version = 4) AS tamo_step \gset
\if :tamo_step
\ir 004-mistakes.sql
\endif

SELECT NOT EXISTS (SELECT FROM tamo.migration WHERE version = 5) AS tamo_step \gset
\if :tamo_step
\ir 005-homework.sql
\endif

SELECT NOT EXISTS (SELECT FROM tamo.migration WHERE version = 6) AS tamo_step \gset
\if :tamo_step
\ir 006-homework-writers.sql
\endif

SELECT NOT EXISTS (SELECT FROM tamo.migration WHERE version = 7) AS tamo_step \gset
\if :tamo_step
\ir 007-placement.sql
\endif

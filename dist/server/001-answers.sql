-- Step 1: the answers and the two roles. Run through init.sql.
--
-- tamo_pupil: the lab computers' connection (its login role's password sits in every package's tamo.ini,
--   readable by every pupil). It may only add answers: INSERT on the columns a computer knows, nothing on
--   received_at (the server's clock), no SELECT, UPDATE, DELETE or TRUNCATE on any row, its own included.
--   A resend is harmless through "INSERT ... ON CONFLICT DO NOTHING" without a conflict target, which
--   needs no SELECT privilege (naming the target, "ON CONFLICT (uid)", would).
-- tamo_teacher: reads every answer for the class report; changes nothing.
-- Both are group roles without login: the technician makes the login roles and grants them these.
BEGIN;

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'tamo_pupil') THEN
        CREATE ROLE tamo_pupil NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'tamo_teacher') THEN
        CREATE ROLE tamo_teacher NOLOGIN;
    END IF;
END
$$;

-- One row per answered round, as the pupil's local record keeps it (the fields of src/record/answerfields.h,
-- which a test compares with this table); uid is the answer's identity on every
-- computer, so an answer sent twice (a lost reply, two computers with the same record) is kept once.
CREATE TABLE tamo.answer(
    uid uuid PRIMARY KEY,
    account text NOT NULL,              -- the pupil's login name
    name text NOT NULL DEFAULT '',      -- the pupil's full name, when the computer knows one
    host text NOT NULL,                 -- the computer that recorded the answer
    package text NOT NULL,              -- the package's identity
    game smallint NOT NULL CHECK (game BETWEEN 1 AND 5),
    entry text NOT NULL,
    answered_at timestamptz NOT NULL,   -- by the lab computer's clock, right or wrong
    received_at timestamptz NOT NULL DEFAULT now(), -- by the server's clock
    correct boolean NOT NULL,
    seconds real NOT NULL CHECK (seconds >= 0),
    chars integer NOT NULL CHECK (chars >= 0),
    wrong text NOT NULL DEFAULT '',
    mode text NOT NULL DEFAULT '',
    hints boolean NOT NULL DEFAULT false
);
-- The class report picks pupils and a date range.
CREATE INDEX answer_account ON tamo.answer(account, answered_at);

REVOKE ALL ON SCHEMA tamo FROM PUBLIC;
REVOKE ALL ON ALL TABLES IN SCHEMA tamo FROM PUBLIC;
GRANT USAGE ON SCHEMA tamo TO tamo_pupil, tamo_teacher;
GRANT INSERT (uid, account, name, host, package, game, entry, answered_at, correct, seconds, chars, wrong, mode,
              hints) ON tamo.answer TO tamo_pupil;
GRANT SELECT ON tamo.answer, tamo.migration TO tamo_teacher;

INSERT INTO tamo.migration(version) VALUES (1);
COMMIT;

-- Step 4: the code games' typed code and the kind of a wrong one ("key:ps" typed P 心 where S 尸 was right,
-- "extra", "missing", "order", "quick", "cangjie", "timeout", "other"; see src/record/mistake.h). Answers
-- sent before have neither. Run through init.sql.
BEGIN;

ALTER TABLE tamo.answer ADD COLUMN typed text NOT NULL DEFAULT '';
ALTER TABLE tamo.answer ADD COLUMN mistake text NOT NULL DEFAULT '';
GRANT INSERT (typed, mistake) ON tamo.answer TO tamo_pupil;

-- The views read by the pupils and the teachers, with the new columns at their end.
CREATE OR REPLACE VIEW tamo.my_answer WITH (security_barrier) AS
    SELECT uid, account, name, host, package, game, entry, answered_at, received_at, correct, seconds, chars,
           wrong, mode, hints, typed, mistake
    FROM tamo.answer
    WHERE account = session_user::text AND NOT pg_has_role(session_user, 'tamo_lab', 'MEMBER');
CREATE OR REPLACE VIEW tamo.class_answer WITH (security_barrier) AS
    SELECT a.uid, a.account, a.name, a.host, a.package, a.game, a.entry, a.answered_at, a.received_at, a.correct,
           a.seconds, a.chars, a.wrong, a.mode, a.hints, a.verified, p.class, p.number, a.typed, a.mistake
    FROM tamo.answer a
    LEFT JOIN tamo.pupil p ON p.account = a.account
    WHERE pg_has_role(session_user, 'tamo_head', 'MEMBER') OR (p.class IS NOT NULL AND tamo.reads_class(p.class));

INSERT INTO tamo.migration(version) VALUES (4);
COMMIT;

# Transaction templates: memorized payees and what schedules post.
